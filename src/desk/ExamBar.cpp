#include "desk/ExamBar.h"

#include "platform/Dialogs.h"
#include "startup/ExamClock.h"
#include "startup/Globals.h"
#include "startup/Public.h"

namespace zelt
{

namespace
{
const QString kCaption = QStringLiteral("信息提示");
} // namespace

QString ExamBar::candidateText()
{
    return G().TestNumber + QLatin1Char(' ') + G().TestName;
}

std::optional<QString> ExamBar::loadTime()
{
    if (!G().ClockReader) {
        return std::nullopt;
    }
    return G().ClockReader->TimeStr();
}

TickResult ExamBar::tick()
{
    if (m_handingIn || m_timeUp) {
        return {};
    }
    // Each step runs on its own: a missing clock leaves the display as it is and the exam goes on.
    if (G().ExamClock) {
        G().ExamClock->RefreshTime();
    }
    if (!G().ClockReader) {
        return {TickOutcome::Counting, std::nullopt};
    }
    TickResult result{TickOutcome::Counting, G().ClockReader->TimeStr()};
    const qint32 left = G().ClockReader->TimeLong();
    if (left > 0 && left % progressSeconds == 0) {
        NoteExamInProgress(*result.timeText);
    }
    if (left == warningSeconds) {
        result.outcome = TickOutcome::Warning;
    } else if (left <= 0) {
        m_timeUp = true;
        result.outcome = TickOutcome::TimeUp;
    }
    return result;
}

void ExamBar::announceTimeUp()
{
    dialogs().message(QStringLiteral("考试时间已到!"), kCaption, Dialogs::Buttons::Ok, Dialogs::Icon::None);
}

PanelAction ExamBar::panelClick(int panel)
{
    if (panel == WindowPanel) {
        if (m_handingIn) {
            return PanelAction::None;
        }
        m_mainHidden = !m_mainHidden;
        return m_mainHidden ? PanelAction::HideMain : PanelAction::ShowMain;
    }
    if (panel == HandInPanel) {
        if (dialogs().message(QStringLiteral("交卷前请保存相关文件，否则没有成绩！"), kCaption,
                              Dialogs::Buttons::OkCancel, Dialogs::Icon::Question) != Dialogs::Answer::Ok) {
            return PanelAction::None;
        }
        if (dialogs().message(QStringLiteral("确认要交卷吗？若要交卷，则考生不能再次进入！"), kCaption,
                              Dialogs::Buttons::OkCancel, Dialogs::Icon::Question) != Dialogs::Answer::Ok) {
            return PanelAction::None;
        }
        return PanelAction::HandIn;
    }
    return PanelAction::None;
}

} // namespace zelt

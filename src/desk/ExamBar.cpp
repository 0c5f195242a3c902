/*
 * Carries out the exam bar's rules on the shared exam state. tick() counts ExamClock down, reads
 * the time back through ClockReader, saves progress and reports a warning or time-up. panelClick()
 * toggles the main window or runs the two hand-in confirmations. The m_timeUp and m_handingIn
 * flags make later ticks idle.
 */
#include "desk/ExamBar.h"

#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/Public.h"

namespace zelt::desk
{

QString ExamBar::candidateText() const
{
    return m_state->TestNumber + QLatin1Char(' ') + m_state->TestName;
}

std::optional<QString> ExamBar::loadTime() const
{
    if (!m_state->ClockReader) {
        return std::nullopt;
    }
    return m_state->ClockReader->TimeStr();
}

TickResult ExamBar::tick()
{
    // Returns the default result: Idle with no time text.
    if (m_handingIn || m_timeUp) {
        return {};
    }
    // Each step runs on its own: a missing clock leaves the display as it is and the exam goes on.
    if (m_state->ExamClock) {
        m_state->ExamClock->RefreshTime();
    }
    if (!m_state->ClockReader) {
        return {TickOutcome::Counting, std::nullopt};
    }
    TickResult result{TickOutcome::Counting, m_state->ClockReader->TimeStr()};
    const qint32 left = m_state->ClockReader->TimeLong();
    // Skips the final zero; from 900 seconds, progress is noted at 900, 885, 870 and so on.
    if (left > 0 && left % progressSeconds == 0) {
        startup::NoteExamInProgress(*m_state, *result.timeText);
    }
    // Only a tick reading exactly 300 warns.
    if (left == warningSeconds) {
        result.outcome = TickOutcome::Warning;
    } else if (left <= 0) {
        m_timeUp = true;
        result.outcome = TickOutcome::TimeUp;
    }
    return result;
}

PanelAction ExamBar::panelClick(int panel, const Confirm &confirm)
{
    if (panel == WindowPanel) {
        if (m_handingIn) {
            return PanelAction::None;
        }
        m_mainHidden = !m_mainHidden;
        return m_mainHidden ? PanelAction::HideMain : PanelAction::ShowMain;
    }
    if (panel == HandInPanel) {
        // Without a confirm callback there is no hand-in; a refused first question skips the
        // second.
        if (!confirm || !confirm(saveFirstText()) || !confirm(confirmHandInText())) {
            return PanelAction::None;
        }
        return PanelAction::HandIn;
    }
    return PanelAction::None;
}

} // namespace zelt::desk

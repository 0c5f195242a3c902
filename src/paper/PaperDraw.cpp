#include "paper/PaperDraw.h"

#include "paper/BankSettings.h"
#include "paper/Login.h"
#include "paper/Paper.h"
#include "paper/QuestionSet.h"
#include "paper/RandomSet.h"
#include "paper/WindowMessages.h"
#include "platform/AppLayout.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/FreshClock.h"
#include "startup/Keywords.h"
#include "startup/NumberText.h"
#include "startup/Public.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <optional>

namespace zelt::paper
{

namespace
{

const QString kCaption = QStringLiteral("系统提示");

// Copies the hand-out files of the three sets into the examinee folder, a later set's file replacing an earlier
// one of the same name. For a resumed paper the examinee folder holds the candidate's work, restored at login:
// a hand-out file already there is the candidate's own copy and stays; only missing ones are handed out again.
void handOut(const startup::ExamState &state, bool resumed)
{
    QSet<QString> handedOut; // targets written by this hand-out, in lower case (names match in any case)
    for (const auto &set : {state.BlankSet, state.ModiSet, state.ProgSet}) {
        const QStringList files = platform::required(set).TestTWJ();
        const qint16 last = set->TestTWJCnt();
        for (qint16 i = 0; i <= last; ++i) {
            const QString &path = files.at(i);
            const QString name = path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
            const QString target = platform::fixed::examineeFolder() + QLatin1Char('\\') + name;
            if (resumed && !handedOut.contains(target.toLower()) && startup::FileExists(target)) {
                continue; // the candidate's own copy
            }
            startup::CopyFile(path, target);
            handedOut.insert(target.toLower());
        }
    }
}

} // namespace

DrawOutcome drawPaper(startup::ExamState &state, DrawMode mode, const DrawPrompts &prompts,
                      const std::function<void(const QString &, const QString &)> &showTime)
{
    const auto tell = [&prompts](const QString &text, platform::Dialogs::Icon icon) {
        if (prompts.tell) {
            prompts.tell(text, kCaption, icon);
        }
    };
    DrawOutcome outcome;
    const std::optional<QString> failure = platform::failureOf([&] {
        bool newPaper = true;
        qint16 drawNO = 0; // the set chosen; the paper's number once the folders are ready
        if (mode == DrawMode::Fixed) {
            const std::optional<QString> answer =
                prompts.ask ? prompts.ask(QStringLiteral("请输入要抽取的套数1--%1").arg(bank::setCount),
                                          QStringLiteral("输入套号"), QStringLiteral("1"))
                            : std::nullopt;
            startup::startFreshClock(state);
            const QString text = answer.value_or(QString());
            if (text.isEmpty()) {
                outcome.kind = DrawOutcome::Cancelled;
                return;
            }
            const std::optional<double> value = startup::numberInText(text);
            if (!value || *value < 1 || *value > bank::setCount) {
                tell(QStringLiteral("超出套号范围，无法抽题！"), platform::Dialogs::Icon::None);
                outcome.kind = DrawOutcome::OutOfRange;
                return;
            }
            drawNO = static_cast<qint16>(std::nearbyint(*value));
        } else if (state.LoginKey == startup::resumeKeyword()) {
            if (state.PaperNO < 1 || state.PaperNO > bank::setCount) {
                // Nothing was saved to resume: the candidate draws a new paper instead.
                state.LoginKey.clear();
                tell(noSavedExamText(), platform::Dialogs::Icon::None);
                outcome.kind = DrawOutcome::NothingToResume;
                return;
            }
            platform::requireObject(state.ClockReader != nullptr);
            if (state.ClockReader->TimeLong() <= 0) {
                startup::startFreshClock(state);
            }
            if (showTime) {
                const NoticeTime time = noticeTime(state.ClockReader->TimeLong());
                showTime(time.minutes, time.seconds);
            }
            drawNO = state.PaperNO;
            newPaper = false;
        } else {
            startup::startFreshClock(state);
            state.HasOldPaper = true;
            drawNO = randomSetNumber();
        }
        outcome.resumed = !newPaper;

        // Without ResFolder the unpack folder would be "\TEMP", a folder in the root of drive C.
        state.requireResFolder(QStringLiteral("无法准备解压文件夹"));
        const QString temp = state.ResFolder + QLatin1Char('\\') + platform::layout::unpackName();
        if (startup::FolderExists(temp)) {
            startup::DeleteFolder(temp, true);
        }
        if (!startup::FolderExists(temp)) {
            startup::CreateFolder(temp);
        }
        if (!startup::FolderExists(platform::fixed::wexam())) {
            startup::CreateFolder(platform::fixed::wexam());
        }
        if (newPaper) {
            state.PaperDrawn = QDateTime::currentDateTimeUtc(); // a new paper: what the history knows it by
            // Work that no save holds (an exam ended by a crash) is put aside before the new paper replaces it.
            if (const std::optional<QString> kept = startup::BackUpUnsavedExamineeFolder()) {
                tell(backedUpText(*kept), platform::Dialogs::Icon::Information);
            }
            if (startup::FolderExists(platform::fixed::examineeFolder())) {
                startup::DeleteFolder(platform::fixed::examineeFolder(), true);
                platform::waitMs(500);
            }
            if (!startup::FolderExists(platform::fixed::examineeFolder())) {
                startup::CreateFolder(platform::fixed::examineeFolder());
                platform::waitMs(500);
            }
        }
        state.PaperNO = drawNO;

        const QString zip = state.ResFolder + QStringLiteral("\\") + bank::archiveName(state.PaperNO);
        const SetOpened opened = openSet(state, zip, temp + QLatin1Char('\\'));
        if (opened.error == SetOpenError::NoIndex && !opened.detail.isEmpty()) {
            throw platform::Failure(opened.detail); // the index names something the sets cannot be built from
        }
        if (!opened.ok()) {
            tell(QStringLiteral("第%1套题的文件有误,请重试").arg(state.PaperNO), platform::Dialogs::Icon::None);
            outcome.kind = DrawOutcome::FaultySet;
            return;
        }
        handOut(state, !newPaper);
        startup::NoteExamInProgress(state);
        outcome.kind = DrawOutcome::Opened;
    });
    if (failure) {
        outcome.kind = DrawOutcome::Failed;
        outcome.description = *failure;
    }
    return outcome;
}

} // namespace zelt::paper

#include "app/ExamSession.h"

#include "desk/PdosFolder.h"
#include "desk/widgets/ExamDesk.h"
#include "desk/widgets/frmSuspend.h"
#include "grading/EditorRun.h"
#include "grading/HandIn.h"
#include "grading/HandInCheck.h"
#include "grading/ProgramRunner.h"
#include "history/ExamRecording.h"
#include "history/HistoryStore.h"
#include "history/widgets/FrmHistory.h"
#include "history/widgets/FrmNotebook.h"
#include "online/widgets/WebPane.h"
#include "paper/PaperDraw.h"
#include "paper/widgets/frmLogin.h"
#include "paper/widgets/frmSplash.h"
#include "paper/widgets/frmSplashNote.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/widgets/Program.h"
#include "review/SecondOpinion.h"
#include "review/widgets/frmGrade.h"
#include "startup/ExamClock.h"
#include "startup/Globals.h"
#include "startup/Main.h"
#include "startup/Public.h"
#include "startup/Questions.h"

#include <QDateTime>
#include <array>
#include <optional>

namespace zelt
{

namespace
{

template <typename Window> Window *showNew(Window *w)
{
    w->show();
    w->activateWindow();
    return w;
}

// The three question sets of the paper in this run, in question order.
std::array<const ClsSet *, 3> paperSets()
{
    const GlobalState &g = G();
    return {g.BlankSet.get(), g.ModiSet.get(), g.ProgSet.get()};
}

QString examineeHostFolder()
{
    return paths::hostPath(fixed::examineeFolder());
}

// What the desk's code editor works with: the program files of the paper, their markers, the compiler and the
// check before the hand-in.
ui::EditorSupport editorSupport()
{
    ui::EditorSupport s;
    s.examineeFolder = examineeHostFolder;
    s.fileNames = [] {
        QStringList names;
        for (const ClsSet *set : paperSets()) {
            const std::optional<runner::QuestionFiles> files = set ? runner::questionFiles(*set) : std::nullopt;
            names << (files ? files->sourceName : QString());
        }
        return names;
    };
    s.makeService = []() -> std::unique_ptr<editor::CodeService> {
        QHash<QString, QString> markers;
        for (const ClsSet *set : paperSets()) {
            if (const std::optional<runner::QuestionFiles> files = set ? runner::questionFiles(*set) : std::nullopt;
                files && !files->marker.isEmpty()) {
                markers.insert(files->sourceName, files->marker);
            }
        }
        return std::make_unique<editor::EditorRun>(examineeHostFolder(), markers);
    };
    s.handInWarnings = [](const QStringList &unsaved) {
        const auto sets = paperSets();
        return editor::handInWarnings(editor::handInFiles(sets[0], sets[1], sets[2], examineeHostFolder()), unsaved);
    };
    return s;
}

// Records the graded hand-in that the score records of G() hold in the user's history. False with the reason when
// the history could not be opened or written.
bool recordGradedHandIn(QString &reason)
{
    const GlobalState &g = G();
    history::Attempt attempt;
    attempt.ticket = g.TestNumber;
    attempt.name = g.TestName;
    attempt.set = g.PaperNO;
    // Time used: a full exam clock's time less what the clock had left at the hand-in.
    attempt.secondsUsed = g.ClockReader ? SetTime().TimeLong() - g.ClockReader->TimeLong() : 0;
    attempt.mode = history::Mode::Exam;
    attempt.handedIn = QDateTime::currentDateTime();
    history::HistoryStore store;
    if (store.open() && store.record(history::examRecord(attempt, {g.gScoreBlank, g.gScoreModi, g.gScoreProg})) > 0) {
        return true;
    }
    reason = store.error();
    return false;
}

// What the results window's second opinion judges: the paper's questions as graded, page by page.
review::ResultsOpinion resultsOpinion()
{
    const GlobalState &g = G();
    review::ResultsOpinion opinion;
    for (std::size_t i = 0; i < opinion.pages.size() && i < questions().size(); ++i) {
        const std::shared_ptr<ClsSet> &set = g.*(questions()[i].set);
        const std::shared_ptr<TcScoreClss> &record = g.*(questions()[i].score);
        if (set && record) {
            opinion.pages[i] = review::opinionQuestion(*set, *record, g.ResTempFolder);
        }
    }
    return opinion;
}

} // namespace

ExamSession::ExamSession(QObject *parent) : QObject(parent)
{
    m_desk = std::make_unique<ui::ExamDesk>([this] { return handIn(); });
    m_desk->setEditorSupport(editorSupport());
    connect(m_desk.get(), &ui::ExamDesk::graded, this, [this] { showResults(); });
}

ExamSession::~ExamSession() = default;

bool ExamSession::openFirstWindow()
{
    switch (firstWindow()) {
    case FirstWindow::Splash:
        showSplash();
        return true;
    case FirstWindow::Login:
        showLogin();
        return true;
    case FirstWindow::None:
        break;
    }
    return false;
}

void ExamSession::showSplash()
{
    auto *splash = showNew(new ui::frmSplash(prepareDosFolderAtLogin));
    connect(splash, &ui::frmSplash::loginChosen, this, [this] { showLogin(); });
    connect(splash, &ui::frmSplash::cancelled, this, [this] { leave(); });
}

void ExamSession::showLogin()
{
    auto *login = showNew(new ui::frmLogin);
    connect(login, &ui::frmLogin::loggedIn, this, [this] { showNotice(); });
    connect(login, &ui::frmLogin::cancelled, this, [this] { leave(); });
    connect(login, &ui::frmLogin::historyRequested, this, [this] { showHistory(); });
    connect(login, &ui::frmLogin::notebookRequested, this, [this] { showNotebook(); });
}

void ExamSession::showNotice()
{
    auto *notice = showNew(new ui::frmSplashNote);
    connect(notice, &ui::frmSplashNote::paperOpened, this, [this] { showDesk(); });
    connect(notice, &ui::frmSplashNote::leftWithoutPaper, this, [this] { showLogin(); });
}

void ExamSession::showDesk()
{
    m_desk->open();
}

void ExamSession::showResults()
{
    auto *results = new ui::frmGrade(ui::resultsWebPane(), resultsOpinion()); // deletes itself when closed
    connect(results, &ui::frmGrade::backToExam, this, [this] { showDesk(); });
    connect(results, &ui::frmGrade::leftToLogin, this, [this] { showLogin(); });
    connect(results, &ui::frmGrade::historyRequested, this, [this] { showHistory(); });
    results->show();
}

namespace
{

// The user's history, open; nothing when it cannot be opened, after telling the user why.
std::unique_ptr<history::HistoryStore> openHistory(const QString &what)
{
    auto store = std::make_unique<history::HistoryStore>();
    if (store->open()) {
        return store;
    }
    dialogs().message(what + QStringLiteral("无法打开：") + store->error(), QStringLiteral("信息提示"),
                      Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
    return nullptr;
}

// Shows w in place of the window of its kind that is open (which shows what the history held back then).
void replaceWindow(QPointer<QWidget> &open, QWidget *w)
{
    if (open) {
        open->close();
    }
    open = showNew(w);
}

} // namespace

void ExamSession::showHistory()
{
    if (const auto store = openHistory(QStringLiteral("成绩记录"))) {
        replaceWindow(m_history, new ui::FrmHistory(store->exams()));
    }
}

void ExamSession::showNotebook()
{
    if (const auto store = openHistory(QStringLiteral("错题本"))) {
        // No explanation or practice of a single question is offered from here yet: those buttons stay off.
        replaceWindow(m_notebook, new ui::FrmNotebook(store->notebook()));
    }
}

HandInResult ExamSession::handIn()
{
    const GlobalState &g = G();
    const HandInResult result = HandIn(g.ClockReader ? g.ClockReader->TimeStr() : QString());
    if (result.outcome == HandInOutcome::Graded) {
        // The history never stands in the way of the results: a failure is logged every time and told once per
        // run, and the results window opens all the same.
        if (QString reason; !recordGradedHandIn(reason)) {
            qWarning("zelt: the graded hand-in could not be recorded in the history: %s", qUtf8Printable(reason));
            if (!m_historyFailureShown) {
                m_historyFailureShown = true;
                dialogs().message(QStringLiteral("成绩记录无法保存：") + reason, QStringLiteral("信息提示"),
                                  Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
            }
        }
    }
    return result;
}

bool ExamSession::saveForSessionEnd()
{
    if (ui::frmSuspend *bar = m_desk->bar()) {
        bar->tmrTest->stop();
    }
    m_desk->saveEditorWork(); // before the save copies the examinee folder
    const GlobalState &g = G();
    if (!g.ClockReader || g.PaperNO < 1) {
        return true; // no paper in this run: what is on disk stays as it is
    }
    return SaveExamState(); // the examinee folder stays: the program ends, the candidate does not leave
}

void ExamSession::leave()
{
    ui::endProgram();
}

} // namespace zelt

/*
 * Runs the top-level windows of one exam run over one shared ExamState, m_state: splash or login
 * first, then the notice, the desk and the results, with history, notebook and practice windows
 * opened on request. Each window gets small service objects made of lambdas that capture this or
 * the state by reference, so they read the state when they are called, not when they are built.
 * The desk is built once and reopened, while a new results window is built after each grading from
 * m_graded. handIn fills m_graded, and the results window's destruction clears it.
 * saveForSessionEnd stops the clock and saves the editor's work before the state is written.
 */
#include "app/ExamSession.h"

#include "desk/ExamBar.h"
#include "desk/PdosFolder.h"
#include "desk/widgets/ExamDesk.h"
#include "grading/EditorRun.h"
#include "grading/HandIn.h"
#include "grading/HandInCheck.h"
#include "grading/QuestionFiles.h"
#include "history/ExamRecording.h"
#include "history/HistoryStore.h"
#include "history/widgets/FrmHistory.h"
#include "history/widgets/FrmNotebook.h"
#include "history/widgets/FrmPractice.h"
#include "online/widgets/WebPane.h"
#include "paper/Login.h"
#include "paper/PaperDraw.h"
#include "paper/QuestionSet.h"
#include "paper/widgets/frmLogin.h"
#include "paper/widgets/frmSplash.h"
#include "paper/widgets/frmSplashNote.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/widgets/Placement.h"
#include "platform/widgets/Program.h"
#include "review/BackToDesk.h"
#include "review/LeaveResults.h"
#include "review/ReferenceAnswers.h"
#include "review/SecondOpinion.h"
#include "review/widgets/frmGrade.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/Main.h"
#include "startup/Public.h"
#include "startup/Questions.h"

#include <QApplication>
#include <QDateTime>
#include <array>
#include <optional>

namespace zelt::app
{

namespace
{

// Shows and activates w and hands the same pointer back, so a caller can create, show and connect
// a window in one expression.
template <typename Window> Window *showNew(Window *w)
{
    w->show();
    w->activateWindow();
    return w;
}

// The three question sets of the paper in this run, in question order.
std::array<const paper::ClsSet *, 3> paperSets(const startup::ExamState &state)
{
    // Any entry is null for a set the state does not hold; each caller checks before
    // dereferencing.
    return {state.BlankSet.get(), state.ModiSet.get(), state.ProgSet.get()};
}

// Passed as a function, not as a value, so the path is worked out again on every call.
QString examineeHostFolder()
{
    return platform::paths::hostPath(platform::fixed::examineeFolder());
}

// What the desk's code editor works with: the program files of the paper, their markers, the compiler and the
// check before the hand-in.
desk::ui::EditorSupport editorSupport(const startup::ExamState &state)
{
    desk::ui::EditorSupport s;
    s.examineeFolder = examineeHostFolder;
    // Gives one name per question even when a set is missing or has no files, so positions match
    // question numbers; with only the program set loaded the list is "", "", and that set's source
    // name.
    s.fileNames = [&state] {
        QStringList names;
        for (const paper::ClsSet *set : paperSets(state)) {
            const std::optional<grading::runner::QuestionFiles> files =
                set ? grading::runner::questionFiles(*set) : std::nullopt;
            names << (files ? files->sourceName : QString());
        }
        return names;
    };
    // Builds a fresh EditorRun on each call; only source files with a non-empty marker get an
    // entry, keyed by source name.
    s.makeService = [&state]() -> std::unique_ptr<desk::editor::CodeService> {
        QHash<QString, QString> markers;
        for (const paper::ClsSet *set : paperSets(state)) {
            if (const std::optional<grading::runner::QuestionFiles> files =
                    set ? grading::runner::questionFiles(*set) : std::nullopt;
                files && !files->marker.isEmpty()) {
                markers.insert(files->sourceName, files->marker);
            }
        }
        return std::make_unique<grading::editor::EditorRun>(examineeHostFolder(), markers);
    };
    // The three sets go in question order; the names of unsaved editor files are passed along to
    // the check.
    s.handInWarnings = [&state](const QStringList &unsaved) {
        const auto sets = paperSets(state);
        return grading::editor::handInProblems(
            grading::editor::handInFiles(sets[0], sets[1], sets[2], examineeHostFolder()), unsaved);
    };
    s.questionTexts = [&state] {
        QStringList texts;
        for (const paper::ClsSet *set : paperSets(state)) {
            QString text;
            if (set) {
                // text starts empty, so a null set, or a read that leaves it unset, keeps an empty
                // entry at that question's position.
                platform::continueOnError([&] { text = startup::ReadWholeFile(set->TestTM()); });
            }
            texts << text;
        }
        return texts;
    };
    return s;
}

// What practice needs: the logged-in candidate and the history of this user.
history::ui::PracticeSupport practiceSupport(const startup::ExamState &state)
{
    history::ui::PracticeSupport s;
    s.candidate = {state.TestNumber, state.TestName};
    // Opens its own store on each call; a store that cannot open gives an empty notebook and no
    // message.
    s.notebook = [] {
        history::HistoryStore store;
        return store.open() ? store.notebook() : QList<history::NotebookEntry>{};
    };
    // An empty string means success, which needs both a successful open and a positive value from
    // record(); otherwise the store's error is the reason.
    s.record = [](const history::ExamRecord &attempt) {
        history::HistoryStore store;
        if (store.open() && store.record(attempt) > 0) {
            return QString();
        }
        return store.error();
    };
    return s;
}

// Records the graded hand-in of paper in the user's history, as a hand-in of the paper of state: further hand-ins
// of one paper are one exam there. False with the reason when the history could not be opened or written.
bool recordGradedHandIn(startup::ExamState &state, const grading::GradedPaper &paper, QString &reason)
{
    // The time is written back into the state, so every later hand-in of this paper carries the
    // same paperDrawn.
    if (!state.PaperDrawn.isValid()) {
        state.PaperDrawn = QDateTime::currentDateTimeUtc(); // a paper resumed from a save that did not know it
    }
    history::Attempt attempt;
    attempt.ticket = state.TestNumber;
    attempt.name = state.TestName;
    attempt.set = state.PaperNO;
    // Time used: a full exam clock's time less what the clock had left at the hand-in.
    attempt.secondsUsed = state.ClockReader ? startup::SetTime::fullSeconds - state.ClockReader->TimeLong() : 0;
    // Always an exam here; practice attempts reach the history through practiceSupport's record
    // instead.
    attempt.mode = history::Mode::Exam;
    attempt.handedIn = QDateTime::currentDateTime();
    attempt.paperDrawn = state.PaperDrawn;
    history::HistoryStore store;
    // A failed open and a failed write both end with the store's error as the reason.
    if (store.open() && store.record(history::examRecord(attempt, paper.records)) > 0) {
        return true;
    }
    reason = store.error();
    return false;
}

// What the results window's second opinion judges: the paper's questions as graded, page by page.
review::ResultsOpinion resultsOpinion(const startup::ExamState &state, const grading::GradedPaper &paper)
{
    review::ResultsOpinion opinion;
    // Bounded by both the page array and the question table, so the shorter of the two wins; a
    // page whose set or record is missing keeps its default.
    for (std::size_t i = 0; i < opinion.pages.size() && i < startup::questions().size(); ++i) {
        // The question table holds pointers to members, so this picks BlankSet, ModiSet or ProgSet
        // out of the state by position.
        const std::shared_ptr<paper::ClsSet> &set = state.*(startup::questions()[i].set);
        const std::shared_ptr<grading::TcScoreClss> &record = paper.records[i];
        if (set && record) {
            opinion.pages[i] = review::opinionQuestion(*set, *record, state.ResTempFolder);
        }
    }
    return opinion;
}

} // namespace

ExamSession::ExamSession(QObject *parent) : QObject(parent)
{
    // The desk exists for the whole session; its editor support holds m_state by reference and so
    // sees papers drawn later.
    m_desk = std::make_unique<desk::ui::ExamDesk>(deskService());
    m_desk->setEditorSupport(editorSupport(m_state));
    // showResults reads m_graded, which handIn has just set for this grading.
    connect(m_desk.get(), &desk::ui::ExamDesk::graded, this, [this] { showResults(); });
}

ExamSession::~ExamSession() = default;

desk::ui::DeskService ExamSession::deskService()
{
    desk::ui::DeskService s;
    // Reads PaperNO at call time, so the desk always sees the current paper number.
    s.paper.setNumber = [this] { return int(m_state.PaperNO); };
    s.paper.questionText = [this](int question) {
        // A question number outside the table gives a null set and so an empty text.
        const paper::ClsSet *set = question >= 0 && question < int(startup::questions().size())
                                       ? (m_state.*(startup::questions()[std::size_t(question)].set)).get()
                                       : nullptr;
        QString text;
        if (set) {
            platform::continueOnError([&] { text = startup::ReadWholeFile(set->TestTM()); });
        }
        return text;
    };
    // Builds a new bar from the state at each call.
    s.newBar = [this] { return desk::ExamBar(m_state); };
    s.handIn = [this] { return handIn(); };
    return s;
}

bool ExamSession::openFirstWindow()
{
    // A false result means neither window opens, so the caller knows no window was shown.
    switch (startup::firstWindow(m_state)) {
    case startup::FirstWindow::Splash:
        showSplash();
        return true;
    case startup::FirstWindow::Login:
        showLogin();
        return true;
    case startup::FirstWindow::None:
        break;
    }
    return false;
}

void ExamSession::showSplash()
{
    // The splash gets the login step as a callback that runs splashLogin on the state, with the
    // DOS folder prepared as part of it.
    auto *splash = showNew(new paper::ui::frmSplash(
        [this] { paper::splashLogin(m_state, [] { desk::prepareDosFolderAtLogin(platform::dialogs()); }); }));
    connect(splash, &paper::ui::frmSplash::loginChosen, this, [this] { showLogin(); });
    connect(splash, &paper::ui::frmSplash::cancelled, this, [this] { leave(); });
}

void ExamSession::showLogin()
{
    paper::ui::frmLogin::Service service;
    // The login window only forwards what was typed; checking it and changing the state happen in
    // loginOK on m_state.
    service.ok = [this](const QString &ticketNumber, const QString &name, const QString &keyword) {
        return paper::loginOK(m_state, ticketNumber, name, keyword);
    };
    service.cancel = [this] { return paper::loginCancel(m_state); };
    auto *login = showNew(new paper::ui::frmLogin(paper::loginView(m_state), std::move(service)));
    connect(login, &paper::ui::frmLogin::loggedIn, this, [this] { showNotice(); });
    connect(login, &paper::ui::frmLogin::cancelled, this, [this] { leave(); });
    connect(login, &paper::ui::frmLogin::historyRequested, this, [this] { showHistory(); });
    connect(login, &paper::ui::frmLogin::notebookRequested, this, [this] { showNotebook(); });
    connect(login, &paper::ui::frmLogin::practiceRequested, this, [this] { showPractice(); });
}

void ExamSession::showNotice()
{
    paper::ui::frmSplashNote::Service service;
    // Forwards the mode, prompts and time callback from the notice window to drawPaper on the
    // shared state.
    service.draw = [this](paper::DrawMode mode, const paper::DrawPrompts &prompts,
                          const std::function<void(const QString &, const QString &)> &showTime) {
        return paper::drawPaper(m_state, mode, prompts, showTime);
    };
    service.startingTime = [this] { return paper::startingTime(m_state); };
    auto *notice = showNew(new paper::ui::frmSplashNote(paper::noticeView(m_state), std::move(service)));
    connect(notice, &paper::ui::frmSplashNote::paperOpened, this, [this] { showDesk(); });
    connect(notice, &paper::ui::frmSplashNote::leftWithoutPaper, this, [this] { showLogin(); });
    // The notice is hidden, not closed, and remembered as the opener, so the practice window's
    // closed handler can bring it back.
    connect(notice, &paper::ui::frmSplashNote::practiceChosen, this, [this, notice] {
        m_practiceOpener = notice;
        notice->hide();
        showPractice();
    });
}

void ExamSession::showDesk()
{
    // The same desk object opens each time, including when the candidate goes back from the
    // results.
    m_desk->open();
}

void ExamSession::showResults()
{
    review::ui::ResultsActions actions;
    actions.goBack = [this] { return review::GoBack(m_state); };
    actions.leave = [this] { return review::LeaveResults(m_state); };
    actions.buildAnswers = [this] { return review::BuildAnswers(m_state); };
    // A new window each time, built from m_graded as it stands at this moment.
    auto *results = new review::ui::frmGrade(review::resultsView(m_state, m_graded), std::move(actions),
                                             online::ui::resultsWebPane(m_state.ResFolder),
                                             resultsOpinion(m_state, m_graded)); // deletes itself when closed
    // Closing the results lets go of the graded paper, as the window does of its copy.
    connect(results, &QObject::destroyed, this, [this] { m_graded = {}; });
    // Going back reopens the same desk the paper was handed in from.
    connect(results, &review::ui::frmGrade::backToExam, this, [this] { showDesk(); });
    connect(results, &review::ui::frmGrade::leftToLogin, this, [this] { showLogin(); });
    connect(results, &review::ui::frmGrade::historyRequested, this, [this] { showHistory(); });
    results->show();
}

namespace
{

// The user's history, open; nothing when it cannot be opened, after telling the user why.
std::unique_ptr<history::HistoryStore> openHistory(const QString &what)
{
    auto store = std::make_unique<history::HistoryStore>();
    // The store is given to the caller only when it opened; otherwise the user sees the error and
    // null comes back.
    if (store->open()) {
        return store;
    }
    // what names the window in the message, so the user can tell which one failed to open.
    platform::dialogs().message(what + QStringLiteral("无法打开：") + store->error(), QStringLiteral("信息提示"),
                                platform::Dialogs::Buttons::Ok, platform::Dialogs::Icon::Exclamation);
    return nullptr;
}

// Shows w in place of the window of its kind that is open (which shows what the history held back then).
void replaceWindow(QPointer<QWidget> &open, QWidget *w)
{
    // The old window is closed before the new one is shown, so only one window of each kind shows
    // what the history holds.
    if (open) {
        open->close();
    }
    open = showNew(w);
}

} // namespace

void ExamSession::showHistory()
{
    // The store is freed when this block ends; the window keeps only the exam list it was given.
    if (const auto store = openHistory(QStringLiteral("成绩记录"))) {
        replaceWindow(m_history, new history::ui::FrmHistory(store->exams()));
    }
}

void ExamSession::showNotebook()
{
    if (const auto store = openHistory(QStringLiteral("错题本"))) {
        // The notebook's two callbacks take a set and a question: one explains it and the other
        // starts practice on it.
        replaceWindow(m_notebook,
                      new history::ui::FrmNotebook(
                          store->notebook(), [this](int set, int question) { explainQuestion(set, question); },
                          [this](int set, int question) { practiseQuestion(set, question); }));
    }
}

void ExamSession::showPractice(std::optional<history::PracticeChoice> choice)
{
    // A practice window is created only while m_practice is null; otherwise the existing one is
    // brought forward.
    if (!m_practice) {
        m_practice = new history::ui::FrmPractice(practiceSupport(m_state));
        m_practice->setAttribute(Qt::WA_DeleteOnClose);
        // The opener is shown again once and then forgotten, so closing a practice opened some
        // other way shows nothing.
        connect(m_practice, &history::ui::FrmPractice::closed, this, [this] {
            if (m_practiceOpener) {
                m_practiceOpener->show();
                m_practiceOpener->activateWindow();
                m_practiceOpener = nullptr;
            }
        });
        // The window is placed only when it is created, so reopening keeps where the user left it.
        platform::ui::placeWindow(m_practice);
    }
    m_practice->show();
    m_practice->raise();
    m_practice->activateWindow();
    // With a choice, practice starts straight on that set and question; without one, the window is
    // only shown.
    if (choice) {
        m_practice->startPractice(*choice);
    }
}

void ExamSession::practiseQuestion(int set, int question)
{
    showPractice(history::PracticeChoice{set, question});
}

void ExamSession::explainQuestion(int set, int question)
{
    // The explanation opens over whichever window is active, such as the notebook that asked for
    // it.
    history::ui::showExplanation(QApplication::activeWindow(), set, question);
}

history::ui::FrmPractice *ExamSession::practice() const
{
    return m_practice;
}

desk::HandInResult ExamSession::handIn()
{
    // Only a Yes answer counts; any other answer counts as no.
    const auto wantsScore = [] {
        return platform::dialogs().message(grading::scoreQuestion(), grading::scoreQuestionCaption(),
                                           platform::Dialogs::Buttons::YesNo,
                                           platform::Dialogs::Icon::None) == platform::Dialogs::Answer::Yes;
    };
    // Without a clock reader the time passed to HandIn is an empty string.
    grading::GradedHandIn result =
        grading::HandIn(m_state, m_state.ClockReader ? m_state.ClockReader->TimeStr() : QString(), wantsScore);
    // m_graded is replaced whatever the outcome, so the results window always sees the latest
    // hand-in.
    m_graded = std::move(result.paper);
    if (result.outcome == desk::HandInOutcome::Graded) {
        // The history never stands in the way of the results: a failure is logged every time and told once per
        // run, and the results window opens all the same.
        if (QString reason; !recordGradedHandIn(m_state, m_graded, reason)) {
            qWarning("zelt: the graded hand-in could not be recorded in the history: %s", qUtf8Printable(reason));
            // The flag is set before the message shows, so later failures in this run are only
            // logged.
            if (!m_historyFailureShown) {
                m_historyFailureShown = true;
                platform::dialogs().message(QStringLiteral("成绩记录无法保存：") + reason, QStringLiteral("信息提示"),
                                            platform::Dialogs::Buttons::Ok, platform::Dialogs::Icon::Exclamation);
            }
        }
    }
    return result;
}

bool ExamSession::saveForSessionEnd()
{
    // The clock stops first, so the time left that gets saved is fixed from this point.
    m_desk->stopClock();
    m_desk->saveEditorWork(); // before the save copies the examinee folder
    // No clock reader or a paper number below 1 means no paper was drawn in this run.
    if (!m_state.ClockReader || m_state.PaperNO < 1) {
        return true; // no paper in this run: what is on disk stays as it is
    }
    return startup::SaveExamState(m_state); // the examinee folder stays: the program ends, the candidate does not leave
}

void ExamSession::leave()
{
    // Ends the program from any window, including from the splash or login when the user cancels.
    platform::ui::endProgram();
}

} // namespace zelt::app

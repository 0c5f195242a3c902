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
std::array<const ClsSet *, 3> paperSets(const ExamState &state)
{
    return {state.BlankSet.get(), state.ModiSet.get(), state.ProgSet.get()};
}

QString examineeHostFolder()
{
    return paths::hostPath(fixed::examineeFolder());
}

// What the desk's code editor works with: the program files of the paper, their markers, the compiler and the
// check before the hand-in.
ui::EditorSupport editorSupport(const ExamState &state)
{
    ui::EditorSupport s;
    s.examineeFolder = examineeHostFolder;
    s.fileNames = [&state] {
        QStringList names;
        for (const ClsSet *set : paperSets(state)) {
            const std::optional<runner::QuestionFiles> files = set ? runner::questionFiles(*set) : std::nullopt;
            names << (files ? files->sourceName : QString());
        }
        return names;
    };
    s.makeService = [&state]() -> std::unique_ptr<editor::CodeService> {
        QHash<QString, QString> markers;
        for (const ClsSet *set : paperSets(state)) {
            if (const std::optional<runner::QuestionFiles> files = set ? runner::questionFiles(*set) : std::nullopt;
                files && !files->marker.isEmpty()) {
                markers.insert(files->sourceName, files->marker);
            }
        }
        return std::make_unique<editor::EditorRun>(examineeHostFolder(), markers);
    };
    s.handInWarnings = [&state](const QStringList &unsaved) {
        const auto sets = paperSets(state);
        return editor::handInProblems(editor::handInFiles(sets[0], sets[1], sets[2], examineeHostFolder()), unsaved);
    };
    s.questionTexts = [&state] {
        QStringList texts;
        for (const ClsSet *set : paperSets(state)) {
            QString text;
            if (set) {
                continueOnError([&] { text = ReadWholeFile(set->TestTM()); });
            }
            texts << text;
        }
        return texts;
    };
    return s;
}

// What practice needs: the logged-in candidate and the history of this user.
ui::PracticeSupport practiceSupport(const ExamState &state)
{
    ui::PracticeSupport s;
    s.candidate = {state.TestNumber, state.TestName};
    s.notebook = [] {
        history::HistoryStore store;
        return store.open() ? store.notebook() : QList<history::NotebookEntry>{};
    };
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
bool recordGradedHandIn(ExamState &state, const GradedPaper &paper, QString &reason)
{
    if (!state.PaperDrawn.isValid()) {
        state.PaperDrawn = QDateTime::currentDateTimeUtc(); // a paper resumed from a save that did not know it
    }
    history::Attempt attempt;
    attempt.ticket = state.TestNumber;
    attempt.name = state.TestName;
    attempt.set = state.PaperNO;
    // Time used: a full exam clock's time less what the clock had left at the hand-in.
    attempt.secondsUsed = state.ClockReader ? SetTime::fullSeconds - state.ClockReader->TimeLong() : 0;
    attempt.mode = history::Mode::Exam;
    attempt.handedIn = QDateTime::currentDateTime();
    attempt.paperDrawn = state.PaperDrawn;
    history::HistoryStore store;
    if (store.open() && store.record(history::examRecord(attempt, paper.records)) > 0) {
        return true;
    }
    reason = store.error();
    return false;
}

// What the results window's second opinion judges: the paper's questions as graded, page by page.
review::ResultsOpinion resultsOpinion(const ExamState &state, const GradedPaper &paper)
{
    review::ResultsOpinion opinion;
    for (std::size_t i = 0; i < opinion.pages.size() && i < questions().size(); ++i) {
        const std::shared_ptr<ClsSet> &set = state.*(questions()[i].set);
        const std::shared_ptr<TcScoreClss> &record = paper.records[i];
        if (set && record) {
            opinion.pages[i] = review::opinionQuestion(*set, *record, state.ResTempFolder);
        }
    }
    return opinion;
}

} // namespace

ExamSession::ExamSession(QObject *parent) : QObject(parent)
{
    m_desk = std::make_unique<ui::ExamDesk>(deskService());
    m_desk->setEditorSupport(editorSupport(m_state));
    connect(m_desk.get(), &ui::ExamDesk::graded, this, [this] { showResults(); });
}

ExamSession::~ExamSession() = default;

ui::DeskService ExamSession::deskService()
{
    ui::DeskService s;
    s.paper.setNumber = [this] { return int(m_state.PaperNO); };
    s.paper.questionText = [this](int question) {
        const ClsSet *set = question >= 0 && question < int(questions().size())
                                ? (m_state.*(questions()[std::size_t(question)].set)).get()
                                : nullptr;
        QString text;
        if (set) {
            continueOnError([&] { text = ReadWholeFile(set->TestTM()); });
        }
        return text;
    };
    s.newBar = [this] { return ExamBar(m_state); };
    s.handIn = [this] { return handIn(); };
    return s;
}

bool ExamSession::openFirstWindow()
{
    switch (firstWindow(m_state)) {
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
    auto *splash =
        showNew(new ui::frmSplash([this] { splashLogin(m_state, [] { prepareDosFolderAtLogin(dialogs()); }); }));
    connect(splash, &ui::frmSplash::loginChosen, this, [this] { showLogin(); });
    connect(splash, &ui::frmSplash::cancelled, this, [this] { leave(); });
}

void ExamSession::showLogin()
{
    ui::frmLogin::Service service;
    service.ok = [this](const QString &ticketNumber, const QString &name, const QString &keyword) {
        return loginOK(m_state, ticketNumber, name, keyword);
    };
    service.cancel = [this] { return loginCancel(m_state); };
    auto *login = showNew(new ui::frmLogin(loginView(m_state), std::move(service)));
    connect(login, &ui::frmLogin::loggedIn, this, [this] { showNotice(); });
    connect(login, &ui::frmLogin::cancelled, this, [this] { leave(); });
    connect(login, &ui::frmLogin::historyRequested, this, [this] { showHistory(); });
    connect(login, &ui::frmLogin::notebookRequested, this, [this] { showNotebook(); });
    connect(login, &ui::frmLogin::practiceRequested, this, [this] { showPractice(); });
}

void ExamSession::showNotice()
{
    ui::frmSplashNote::Service service;
    service.draw = [this](DrawMode mode, const DrawPrompts &prompts,
                          const std::function<void(const QString &, const QString &)> &showTime) {
        return drawPaper(m_state, mode, prompts, showTime);
    };
    service.startingTime = [this] { return startingTime(m_state); };
    auto *notice = showNew(new ui::frmSplashNote(noticeView(m_state), std::move(service)));
    connect(notice, &ui::frmSplashNote::paperOpened, this, [this] { showDesk(); });
    connect(notice, &ui::frmSplashNote::leftWithoutPaper, this, [this] { showLogin(); });
    connect(notice, &ui::frmSplashNote::practiceChosen, this, [this, notice] {
        m_practiceOpener = notice;
        notice->hide();
        showPractice();
    });
}

void ExamSession::showDesk()
{
    m_desk->open();
}

void ExamSession::showResults()
{
    ui::ResultsActions actions;
    actions.goBack = [this] { return review::GoBack(m_state); };
    actions.leave = [this] { return review::LeaveResults(m_state); };
    actions.buildAnswers = [this] { return review::BuildAnswers(m_state); };
    auto *results = new ui::frmGrade(review::resultsView(m_state, m_graded), std::move(actions),
                                     ui::resultsWebPane(m_state.ResFolder),
                                     resultsOpinion(m_state, m_graded)); // deletes itself when closed
    // Closing the results lets go of the graded paper, as the window does of its copy.
    connect(results, &QObject::destroyed, this, [this] { m_graded = {}; });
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
        replaceWindow(m_notebook,
                      new ui::FrmNotebook(
                          store->notebook(), [this](int set, int question) { explainQuestion(set, question); },
                          [this](int set, int question) { practiseQuestion(set, question); }));
    }
}

void ExamSession::showPractice(std::optional<history::PracticeChoice> choice)
{
    if (!m_practice) {
        m_practice = new ui::FrmPractice(practiceSupport(m_state));
        m_practice->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_practice, &ui::FrmPractice::closed, this, [this] {
            if (m_practiceOpener) {
                m_practiceOpener->show();
                m_practiceOpener->activateWindow();
                m_practiceOpener = nullptr;
            }
        });
        ui::placeWindow(m_practice);
    }
    m_practice->show();
    m_practice->raise();
    m_practice->activateWindow();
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
    ui::showExplanation(QApplication::activeWindow(), set, question);
}

ui::FrmPractice *ExamSession::practice() const
{
    return m_practice;
}

HandInResult ExamSession::handIn()
{
    const auto wantsScore = [] {
        return dialogs().message(scoreQuestion(), scoreQuestionCaption(), Dialogs::Buttons::YesNo,
                                 Dialogs::Icon::None) == Dialogs::Answer::Yes;
    };
    GradedHandIn result = HandIn(m_state, m_state.ClockReader ? m_state.ClockReader->TimeStr() : QString(), wantsScore);
    m_graded = std::move(result.paper);
    if (result.outcome == HandInOutcome::Graded) {
        // The history never stands in the way of the results: a failure is logged every time and told once per
        // run, and the results window opens all the same.
        if (QString reason; !recordGradedHandIn(m_state, m_graded, reason)) {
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
    m_desk->stopClock();
    m_desk->saveEditorWork(); // before the save copies the examinee folder
    if (!m_state.ClockReader || m_state.PaperNO < 1) {
        return true; // no paper in this run: what is on disk stays as it is
    }
    return SaveExamState(m_state); // the examinee folder stays: the program ends, the candidate does not leave
}

void ExamSession::leave()
{
    ui::endProgram();
}

} // namespace zelt

/*
 * Builds and runs the practice window: a row that chooses a question type and a set, and a
 * splitter with the question, action buttons and result on the left and an embedded code editor on
 * the right. begin() saves and closes any open editor, opens a PracticeRound for the chosen set
 * and question, may ask whether to keep earlier work, and only then replaces m_round, builds the
 * round's grading run and opens the editor. "评分" either grades at once or starts m_gradeRun, whose
 * finished signal leads through gradingRunEnded to showAttempt. While that run is going, m_grading
 * stops begin, grading and retry from running. showAttempt records a graded attempt through
 * PracticeSupport::record and emits attemptGraded and gradingEnded.
 */
#include "history/widgets/FrmPractice.h"

#include "desk/widgets/FrmEditor.h"
#include "grading/EditorRun.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "review/widgets/ReadingPane.h"
#include "review/widgets/frmConstrue.h"
#include "startup/Questions.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

namespace zelt::history::ui
{

namespace
{

// Window title and caption of the messages this window's methods raise.
const QString kCaption = QStringLiteral("专项练习");

// Auto-default is off so that a focused button does not become the default; cmdStart is made the
// default button explicitly.
QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Text box set up by review::ui for reading, with its reading font; it holds the question text and
// the error text.
QTextEdit *readingPane(const char *name, QWidget *parent)
{
    auto *box = new QTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setFont(review::ui::readingFont());
    review::ui::makeReadingPane(box);
    return box;
}

// One-button message captioned kCaption, with the information icon unless another is given.
void tell(const QString &text, platform::Dialogs::Icon icon = platform::Dialogs::Icon::Information)
{
    platform::dialogs().message(text, kCaption, platform::Dialogs::Buttons::Ok, icon);
}

// A label that wraps its text within the lines reserved for it (reserveLines()) and never asks its layout for
// more height than that, whatever it holds.
class WrappedLines : public QLabel
{
  public:
    using QLabel::QLabel;
    // Returning false stops the layout from growing the label to fit its wrapped text, so the
    // fixed height set by reserveLines() holds.
    bool hasHeightForWidth() const override { return false; }
};

// Keeps label at lines lines of its font whatever it holds, so that the controls around it stay in place when a
// result fills it in.
void reserveLines(QLabel *label, int lines)
{
    // Height is line spacing × lines plus the top and bottom margins plus 2 px; for example 17 px
    // spacing, 2 lines and no margins give 36 px.
    const int margins = label->contentsMargins().top() + label->contentsMargins().bottom();
    label->setFixedHeight(label->fontMetrics().lineSpacing() * lines + margins + 2);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

} // namespace

// Builds the widget tree and connects the buttons; no round is open until begin() runs, so the
// window starts in the empty state.
FrmPractice::FrmPractice(PracticeSupport support, QWidget *parent)
    : QWidget(parent, Qt::Window), m_support(std::move(support))
{
    setObjectName(QStringLiteral("FrmPractice"));
    setWindowTitle(kCaption);
    setStyleSheet(review::ui::frameStyleSheet());

    auto *layout = new QVBoxLayout(this);

    // The choice: one line of type and set, the next unmastered question and the start.
    auto *fraChoice = new QGroupBox(QStringLiteral("选择题目"), this);
    fraChoice->setObjectName(QStringLiteral("fraChoice"));
    auto *choice = new QHBoxLayout(fraChoice);
    choice->addWidget(new QLabel(QStringLiteral("题型："), fraChoice));
    // The group makes the radio buttons exclusive; startup::questions() is indexed by the same i
    // as optType.
    auto *types = new QButtonGroup(this);
    for (std::size_t i = 0; i < optType.size(); ++i) {
        optType[i] = new QRadioButton(startup::questions()[i].TypeName(), fraChoice);
        optType[i]->setObjectName(QStringLiteral("optType_%1").arg(i));
        types->addButton(optType[i]);
        choice->addWidget(optType[i]);
    }
    // Checking the first type means one type is always checked when the window opens.
    optType[0]->setChecked(true);
    choice->addSpacing(24);
    choice->addWidget(new QLabel(QStringLiteral("套题："), fraChoice));
    spnSet = new QSpinBox(fraChoice);
    spnSet->setObjectName(QStringLiteral("spnSet"));
    // Sets can be chosen from 1 to 10.
    spnSet->setRange(1, 10);
    spnSet->setPrefix(QStringLiteral("第 "));
    spnSet->setSuffix(QStringLiteral(" 套"));
    choice->addWidget(spnSet);
    choice->addStretch(1);
    cmdNextUnmastered = button("cmdNextUnmastered", QStringLiteral("下一道未掌握的题"), fraChoice);
    choice->addWidget(cmdNextUnmastered);
    cmdStart = button("cmdStart", QStringLiteral("开始练习"), fraChoice);
    // As the default button, cmdStart is what Enter triggers in this window.
    cmdStart->setDefault(true);
    choice->addWidget(cmdStart);
    layout->addWidget(fraChoice);

    // Left the question, the actions and the result; right the editor on the question's program.
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splitPractice"));
    split->setChildrenCollapsible(false);
    auto *left = new QWidget(split);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);

    auto *fraQuestion = new QGroupBox(QStringLiteral("题面内容"), left);
    fraQuestion->setObjectName(QStringLiteral("fraQuestion"));
    auto *question = new QVBoxLayout(fraQuestion);
    labQuestion = new QLabel(fraQuestion);
    labQuestion->setObjectName(QStringLiteral("labQuestion"));
    labQuestion->setWordWrap(true);
    question->addWidget(labQuestion);
    RichTM = readingPane("RichTM", fraQuestion);
    question->addWidget(RichTM, 1);
    leftLayout->addWidget(fraQuestion, 3);

    auto *actions = new QHBoxLayout;
    cmdEdit = button("cmdEdit", QStringLiteral("编辑代码"), left);
    cmdGrade = button("cmdGrade", QStringLiteral("评分"), left);
    cmdRetry = button("cmdRetry", QStringLiteral("再做一次"), left);
    cmdConstrue = button("cmdConstrue", QStringLiteral("评析"), left);
    // These four actions need an open round; showRound() enables or disables them together.
    for (QPushButton *b : {cmdEdit, cmdGrade, cmdRetry, cmdConstrue}) {
        actions->addWidget(b);
    }
    actions->addStretch(1);
    leftLayout->addLayout(actions);

    auto *fraResult = new QGroupBox(QStringLiteral("评分结果"), left);
    fraResult->setObjectName(QStringLiteral("fraResult"));
    auto *result = new QVBoxLayout(fraResult);
    labScore = new QLabel(fraResult);
    labScore->setObjectName(QStringLiteral("labScore"));
    QFont bold = labScore->font();
    bold.setBold(true);
    labScore->setFont(bold);
    // Reserving one line keeps the controls below in place when a score fills it in.
    reserveLines(labScore, 1);
    result->addWidget(labScore);
    txtErrors = readingPane("txtErrors", fraResult);
    result->addWidget(txtErrors, 1);
    // WrappedLines wraps inside its two reserved lines without pushing txtErrors aside.
    labRecorded = new WrappedLines(fraResult);
    labRecorded->setObjectName(QStringLiteral("labRecorded"));
    labRecorded->setWordWrap(true);
    reserveLines(labRecorded, 2);
    result->addWidget(labRecorded);
    leftLayout->addWidget(fraResult, 2);

    // Holds only the hint until cmdEdit_Click creates the editor and adds it to this pane's
    // layout.
    m_editorPane = new QWidget(split);
    m_editorPane->setObjectName(QStringLiteral("editorPane"));
    auto *pane = new QVBoxLayout(m_editorPane);
    pane->setContentsMargins(0, 0, 0, 0);
    m_editorHint = new QLabel(QStringLiteral("开始练习后，在这里编辑本题的程序。"), m_editorPane);
    m_editorHint->setAlignment(Qt::AlignCenter);
    pane->addWidget(m_editorHint);
    // Extra width is shared 2:3 between the question side and the editor.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);

    connect(cmdStart, &QPushButton::clicked, this, &FrmPractice::cmdStart_Click);
    connect(cmdNextUnmastered, &QPushButton::clicked, this, &FrmPractice::cmdNextUnmastered_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &FrmPractice::cmdEdit_Click);
    connect(cmdGrade, &QPushButton::clicked, this, &FrmPractice::cmdGrade_Click);
    connect(cmdRetry, &QPushButton::clicked, this, &FrmPractice::cmdRetry_Click);
    connect(cmdConstrue, &QPushButton::clicked, this, &FrmPractice::cmdConstrue_Click);

    resize(1240, 700);
    // With no round yet, this shows the prompt text and disables the round's actions.
    showRound();
}

FrmPractice::~FrmPractice()
{
    // The run is stopped before the editor closes; closeEditor(false) saves what it can without
    // asking and then closes.
    stopGrading();
    closeEditor(false);
}

desk::ui::FrmEditor *FrmPractice::editor() const
{
    return m_editor;
}

history::PracticeChoice FrmPractice::chosen() const
{
    // Question number is the checked index + 1; for example optType[2] checked with the spinbox at
    // 4 gives set 4, question 3. It stays 1 if nothing is checked.
    int question = 1;
    for (std::size_t i = 0; i < optType.size(); ++i) {
        if (optType[i]->isChecked()) {
            question = static_cast<int>(i) + 1;
        }
    }
    return {spnSet->value(), question};
}

void FrmPractice::startPractice(history::PracticeChoice choice)
{
    // An invalid choice changes nothing; a valid one sets the controls, so chosen() reads it back
    // inside begin().
    if (!history::isValidChoice(choice)) {
        return;
    }
    spnSet->setValue(choice.set);
    optType[static_cast<std::size_t>(choice.question - 1)]->setChecked(true);
    begin(true);
}

void FrmPractice::cmdStart_Click()
{
    begin(false);
}

void FrmPractice::begin(bool askForWork)
{
    // The choice is read before closeEditor(true), and the candidate may cancel that close;
    // nothing else has changed at that point.
    if (m_grading) {
        return;
    }
    const history::PracticeChoice choice = chosen();
    if (!closeEditor(true)) {
        return;
    }
    // The new round stays local until it has opened and any question about earlier work is
    // answered. Until then m_round is still the earlier round.
    auto round = std::make_unique<history::PracticeRound>(choice, m_support.bankFolder, m_support.workRoot);
    const paper::SetOpened opened = round->open();
    if (!opened.ok()) {
        // On a failed open the earlier round is dropped as well, and the window goes back to the
        // empty state before the message.
        stopGrading();
        m_round.reset();
        clearResult();
        showRound();
        tell(QStringLiteral("无法打开第%1套题：").arg(choice.set) + opened.description(),
             platform::Dialogs::Icon::Critical);
        return;
    }
    // Only startPractice() asks about kept work; cmdStart goes on with whatever open() left in the
    // folder.
    if (askForWork && round->keptEarlierWork()) {
        const platform::Dialogs::Answer answer = platform::dialogs().message(
            QStringLiteral("练习文件夹中有你上次做这道题时的程序%1。\n\n"
                           "选“是”接着上次的程序做；\n选“否”从题目原始文件重新开始（上次的程序将被替换）；\n"
                           "选“取消”不开始练习。")
                .arg(round->programFile()),
            kCaption, platform::Dialogs::Buttons::YesNoCancel, platform::Dialogs::Icon::Question);
        // The editor of the earlier round was closed above, so Cancel puts the controls back to
        // that round and reopens its editor.
        if (answer == platform::Dialogs::Answer::Cancel) {
            // Back to the question practised before, if any.
            if (m_round) {
                spnSet->setValue(m_round->choice().set);
                optType[static_cast<std::size_t>(m_round->choice().question - 1)]->setChecked(true);
                cmdEdit_Click();
            }
            return;
        }
        QString error;
        // "No" restarts from the hand-out files, replacing the kept program; "Yes" keeps it.
        if (answer == platform::Dialogs::Answer::No && !round->restart(&error)) {
            tell(QStringLiteral("无法重新准备题目文件：") + error, platform::Dialogs::Icon::Critical);
            if (m_round) {
                cmdEdit_Click();
            }
            return;
        }
    }
    // The old round's grading run is deleted before the new one is built; each run is bound to one
    // round's work folder.
    stopGrading();
    clearResult();
    m_round = std::move(round);
    m_gradeRun = new grading::editor::EditorRun(m_round->workFolder(), {}, grading::editor::editorSettings(), this);
    // A finished run comes back through gradingRunEnded.
    connect(m_gradeRun, &desk::editor::CodeService::finished, this, &FrmPractice::gradingRunEnded);
    showRound();
    cmdEdit_Click();
}

void FrmPractice::cmdNextUnmastered_Click()
{
    // Without a notebook function an empty list is used, which leads to the "nothing unmastered"
    // message. A found choice goes through startPractice(), so kept work is asked about.
    const std::optional<history::PracticeChoice> next =
        history::nextUnmastered(m_support.notebook ? m_support.notebook() : QList<history::NotebookEntry>{});
    if (!next) {
        tell(history::nothingUnmasteredText());
        return;
    }
    startPractice(*next);
}

void FrmPractice::cmdEdit_Click()
{
    // Needs an open round with a program file. The first call builds the editor; later calls only
    // bring it forward.
    if (!m_round || m_round->programFile().isEmpty()) {
        return;
    }
    if (!m_editor) {
        // The round's marker is keyed by its program file, and only when the round has one.
        QHash<QString, QString> markers;
        if (!m_round->marker().isEmpty()) {
            markers.insert(m_round->programFile(), m_round->marker());
        }
        // This service is separate from m_gradeRun and carries the markers. The editor is given it
        // by reference, so the unique_ptr owns it until it is re-parented below.
        auto service = std::make_unique<grading::editor::EditorRun>(m_round->workFolder(), markers);
        // The editor is a pane of this window, so the question text stays in view beside it.
        m_editor = new desk::ui::FrmEditor(m_round->workFolder(), {m_round->programFile()}, *service, m_editorPane);
        // Widget flags embed the editor in the pane. WA_DeleteOnClose deletes it on close; the
        // QPointer m_editor then turns null, so the next call builds a fresh editor.
        m_editor->setWindowFlags(Qt::Widget);
        m_editor->setAttribute(Qt::WA_DeleteOnClose);
        service.release()->setParent(m_editor); // lives as long as the window that uses it
        m_editorPane->layout()->addWidget(m_editor);
        // The hint comes back into the emptied pane when the editor is closed.
        connect(m_editor, &desk::ui::FrmEditor::closed, this, [this] { m_editorHint->show(); });
    }
    m_editorHint->hide();
    // The editor is brought back to the program file whether it is new or reused.
    m_editor->showFile(m_round->programFile());
    m_editor->show();
    m_editor->setFocus();
}

void FrmPractice::cmdGrade_Click()
{
    if (!m_round || m_grading) {
        return;
    }
    // Files that fail to save are named, but grading still goes on with what is on disk.
    if (m_editor) {
        const QStringList failed = m_editor->saveAllQuietly();
        if (!failed.isEmpty()) {
            tell(QStringLiteral("以下文件未能保存，评分按磁盘上的文件进行：\n") + failed.join(QLatin1Char('\n')),
                 platform::Dialogs::Icon::Exclamation);
        }
    }
    // Questions graded without a run are graded synchronously and shown at once.
    if (!m_round->runsBeforeGrading()) {
        showAttempt(m_round->gradeNow(m_support.candidate));
        return;
    }
    // The design question is graded from what its program writes: compiled and run as it is now, then graded.
    if (!m_gradeRun->start(m_round->gradingRun())) {
        return;
    }
    // Until gradingRunEnded, m_grading blocks begin(), cmdGrade_Click and cmdRetry_Click.
    setGrading(true);
}

void FrmPractice::gradingRunEnded(const desk::editor::RunOutcome &outcome)
{
    // The busy state is cleared before any message from showAttempt, so the buttons and cursor are
    // back while it shows. A round closed meanwhile gets no grade.
    setGrading(false);
    if (m_round) {
        showAttempt(m_round->gradeAfterRun(m_support.candidate, outcome));
    }
}

void FrmPractice::showAttempt(const history::GradeAttempt &attempt)
{
    // Failed leaves the earlier result on screen and only reports. Refused clears the result area.
    // Graded falls through to show and record. gradingEnded is emitted in every case;
    // attemptGraded only for Graded.
    switch (attempt.outcome) {
    case history::GradeAttempt::Outcome::Failed:
        tell(QStringLiteral("评分失败：") + attempt.reason, platform::Dialogs::Icon::Critical);
        Q_EMIT gradingEnded();
        return;
    case history::GradeAttempt::Outcome::Refused:
        labScore->setText(QStringLiteral("未评分"));
        txtErrors->clear();
        labRecorded->clear();
        tell(attempt.reason, platform::Dialogs::Icon::Exclamation);
        Q_EMIT gradingEnded();
        return;
    case history::GradeAttempt::Outcome::Graded:
        break;
    }
    m_result = attempt.result;
    const review::QuestionPage &page = m_result->page;
    // The full marks come first and the candidate's marks second, matching %1 and %2.
    labScore->setText(QStringLiteral("本题分值：%1    考生得分：%2").arg(page.fullMarks, page.marks));
    review::ui::showForReading(txtErrors, page.errorText);
    // record() returns an empty text on success; without a record function a fixed problem text is
    // used, so the label reports the attempt as not recorded.
    const QString problem = m_support.record ? m_support.record(m_result->attempt) : QStringLiteral("没有成绩记录");
    QString recorded = problem.isEmpty() ? QStringLiteral("本次练习已记入成绩记录。")
                                         : QStringLiteral("本次练习未能记入成绩记录：") + problem;
    if (!attempt.note.isEmpty()) {
        // The attempt's note is put in front of the recording text.
        recorded = attempt.note + recorded;
    }
    labRecorded->setText(recorded);
    Q_EMIT attemptGraded(m_result->attempt);
    Q_EMIT gradingEnded();
}

void FrmPractice::setGrading(bool grading)
{
    m_grading = grading;
    for (QPushButton *b : {cmdGrade, cmdRetry, cmdStart, cmdNextUnmastered}) {
        // While grading, all four are disabled. Otherwise grading and retry need a round, while
        // start and next-unmastered stay enabled.
        b->setEnabled(!grading && (m_round != nullptr || b == cmdStart || b == cmdNextUnmastered));
    }
    if (grading) {
        labScore->setText(QStringLiteral("正在编译运行程序，运行结束后评分……"));
        txtErrors->clear();
        labRecorded->clear();
        // The busy cursor is pushed on true and restored on false.
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void FrmPractice::stopGrading()
{
    // Resetting m_grading first restores the cursor and buttons; deleting a null m_gradeRun does
    // nothing.
    if (m_grading) {
        setGrading(false);
    }
    delete m_gradeRun; // stops a run going on and waits for its end; its result is not wanted any more
    m_gradeRun = nullptr;
}

void FrmPractice::cmdRetry_Click()
{
    if (!m_round || m_grading) {
        return;
    }
    // Anything but "Yes" leaves the program and editor untouched.
    if (platform::dialogs().message(QStringLiteral("再做一次将用原始的题目文件替换你的程序，确定吗？"), kCaption,
                                    platform::Dialogs::Buttons::YesNo,
                                    platform::Dialogs::Icon::Question) != platform::Dialogs::Answer::Yes) {
        return;
    }
    if (m_editor) {
        m_editor->closeQuietly(); // its changes are given up with the program they belong to
        // Cleared at once so no later call reaches the closing editor.
        m_editor = nullptr;
    }
    QString error;
    // If restart fails, the editor stays closed and the earlier result stays shown.
    if (!m_round->restart(&error)) {
        tell(QStringLiteral("无法重新准备题目文件：") + error, platform::Dialogs::Icon::Critical);
        return;
    }
    // After a successful restart the result is cleared and the editor reopens on the fresh
    // program.
    clearResult();
    cmdEdit_Click();
}

void FrmPractice::cmdConstrue_Click()
{
    if (!m_round) {
        return;
    }
    // Modal: exec() returns when the explanation window is closed.
    review::ui::frmConstrue explanation(m_round->explanationView(), this);
    explanation.exec();
}

void FrmPractice::closeEvent(QCloseEvent *event)
{
    // The close is refused only when the candidate chooses Cancel in closeEditor(); otherwise the
    // run is stopped and closed() is emitted.
    if (!closeEditor(true)) {
        event->ignore();
        return;
    }
    stopGrading();
    event->accept();
    Q_EMIT closed();
}

void FrmPractice::showRound()
{
    // The caption is built from the round's choice and its question type and full marks.
    const bool open = m_round != nullptr;
    if (open) {
        const history::PracticeChoice c = m_round->choice();
        labQuestion->setText(QStringLiteral("第%1套  %2（%3分）  练习不计时")
                                 .arg(c.set)
                                 .arg(m_round->question().TypeName())
                                 .arg(m_round->question().fullMarks));
        review::ui::showForReading(RichTM, m_round->questionText());
    } else {
        labQuestion->setText(QStringLiteral("请选择题型和套题，然后点击“开始练习”。"));
        RichTM->clear();
    }
    // Grading and retry are also switched by setGrading(); this sets all four from whether a round
    // is open.
    for (QPushButton *b : {cmdEdit, cmdGrade, cmdRetry, cmdConstrue}) {
        b->setEnabled(open);
    }
}

void FrmPractice::clearResult()
{
    // lastResult() is empty afterwards.
    m_result.reset();
    labScore->clear();
    txtErrors->clear();
    labRecorded->clear();
}

bool FrmPractice::closeEditor(bool mayStay)
{
    if (!m_editor) {
        return true;
    }
    // The working folder keeps the program for a later round.
    for (QStringList failed = m_editor->saveAllQuietly(); !failed.isEmpty() && mayStay;
         failed = m_editor->saveAllQuietly()) {
        m_editor->show();
        const platform::Dialogs::Answer answer = platform::dialogs().message(
            QStringLiteral("以下文件未能保存：\n") + failed.join(QLatin1Char('\n')) +
                QStringLiteral("\n\n选“是”再试一次保存；\n选“否”放弃这些修改；\n"
                               "选“取消”回到练习，修改仍在编辑器中。"),
            kCaption, platform::Dialogs::Buttons::YesNoCancel, platform::Dialogs::Icon::Exclamation);
        if (answer == platform::Dialogs::Answer::No || platform::dialogs().interrupted()) {
            break; // given up, or the program is ending and nobody can answer
        }
        if (answer == platform::Dialogs::Answer::Cancel) {
            return false;
        }
    }
    // Files still unsaved here lose their changes.
    m_editor->closeQuietly();
    m_editor = nullptr;
    return true;
}

void showExplanation(QWidget *parent, int set, int question, const QString &bankFolder)
{
    // Reads the explanation straight from the bank folder, without opening a round or touching a
    // working folder.
    const std::optional<review::ConstrueView> view = history::readExplanation({set, question}, bankFolder);
    if (!view) {
        platform::dialogs().message(QStringLiteral("无法打开第%1套题的评析。").arg(set), QStringLiteral("试题评析"),
                                    platform::Dialogs::Buttons::Ok, platform::Dialogs::Icon::Critical);
        return;
    }
    // Shown modal on parent; the call returns when it closes.
    review::ui::frmConstrue explanation(*view, parent);
    explanation.exec();
}

} // namespace zelt::history::ui

#pragma once

#include "history/HistoryRecords.h"
#include "history/PracticeRound.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;

namespace zelt::grading::editor
{
class EditorRun;
} // namespace zelt::grading::editor

namespace zelt::desk::editor
{
struct RunOutcome;
} // namespace zelt::desk::editor

namespace zelt::desk::ui
{
class FrmEditor;
} // namespace zelt::desk::ui

namespace zelt::history::ui
{

/// What the practice window needs from the session: who practises, where the sets and the working folders lie,
/// and the history (the notebook to choose from, the store that records every attempt).
struct PracticeSupport {
    history::Candidate candidate;
    QString bankFolder = history::PracticeRound::defaultBankFolder();
    QString workRoot = history::PracticeRound::defaultWorkRoot();
    /// The notebook as it is now.
    std::function<QList<history::NotebookEntry>()> notebook;
    /// Records one attempt; "" when it was recorded, else why not.
    std::function<QString(const history::ExamRecord &)> record;
};

/// 专项练习: choose a question type and a set (or the next question the notebook still holds), work on that one
/// question in the code editor (a pane beside the question text) without a clock, and have it graded at once with its
/// results page and its explanation, as often as wanted. Every graded attempt is recorded as practice. Reports closing
/// by closed().
class FrmPractice : public QWidget
{
    Q_OBJECT

  public:
    explicit FrmPractice(PracticeSupport support, QWidget *parent = nullptr);
    ~FrmPractice() override;

    /// Chooses set and question and starts practising it ("开始练习"; "再练此题" of the notebook). When the working
    /// folder holds the candidate's program from an earlier round, asks whether to go on with it or to start from
    /// the hand-out.
    void startPractice(history::PracticeChoice choice);
    /// The question being practised, while a round is open.
    const history::PracticeRound *round() const { return m_round.get(); }
    /// The code editor (a pane of this window) while it is open.
    desk::ui::FrmEditor *editor() const;
    /// The result of the latest graded attempt.
    const std::optional<history::PracticeResult> &lastResult() const { return m_result; }
    /// True while "评分" compiles and runs the design question's program.
    bool grading() const { return m_grading; }

    /// optType[0..2]: 程序填空, 程序修改, 程序设计 (objectNames "optType_0" …).
    std::array<QRadioButton *, 3> optType{};
    QSpinBox *spnSet = nullptr;
    QPushButton *cmdNextUnmastered = nullptr;
    QPushButton *cmdStart = nullptr;
    QLabel *labQuestion = nullptr;
    QTextEdit *RichTM = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdGrade = nullptr;
    QPushButton *cmdRetry = nullptr;
    QPushButton *cmdConstrue = nullptr;
    QLabel *labScore = nullptr;
    QTextEdit *txtErrors = nullptr;
    QLabel *labRecorded = nullptr;

  Q_SIGNALS:
    /// An attempt was graded (and recorded when the history could take it).
    void attemptGraded(const zelt::history::ExamRecord &attempt);
    /// "评分" has ended: graded, refused or failed.
    void gradingEnded();
    /// The window closed.
    void closed();

  public Q_SLOTS:
    void cmdStart_Click();
    void cmdNextUnmastered_Click();
    /// Opens the editor on the question's program, or brings it forward.
    void cmdEdit_Click();
    /// Saves the editor's changes, grades the question and shows its results page. The design question's program is
    /// compiled and run first (the window stays usable meanwhile; "评分" waits for the run's end).
    void cmdGrade_Click();
    void cmdRetry_Click();
    void cmdConstrue_Click();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    history::PracticeChoice chosen() const;
    void showRound();
    void clearResult();
    /// Opens the chosen question; with askForWork, asks whether to go on with an earlier round's program.
    void begin(bool askForWork);
    /// Saves the editor's changes into the working folder and closes it. A file that cannot be saved is named, and
    /// the candidate chooses to try again, to give up the changes or (with mayStay) to stay: false then, and the
    /// editor stays open.
    bool closeEditor(bool mayStay);
    void gradingRunEnded(const desk::editor::RunOutcome &outcome);
    void showAttempt(const history::GradeAttempt &attempt);
    void setGrading(bool grading);
    void stopGrading();

    PracticeSupport m_support;
    std::unique_ptr<history::PracticeRound> m_round;
    QWidget *m_editorPane = nullptr;
    QLabel *m_editorHint = nullptr;
    QPointer<desk::ui::FrmEditor> m_editor;
    std::optional<history::PracticeResult> m_result;
    grading::editor::EditorRun *m_gradeRun = nullptr; ///< the compile-and-run of "评分", one per round
    bool m_grading = false;
};

/// The explanation window for question (1..3) of set, opened modal on parent; a message when the set cannot be
/// opened.
void showExplanation(QWidget *parent, int set, int question,
                     const QString &bankFolder = history::PracticeRound::defaultBankFolder());

} // namespace zelt::history::ui

#pragma once

#include "review/BackToDesk.h"
#include "review/ReferenceAnswers.h"
#include "review/Results.h"
#include "review/SecondOpinion.h"
#include "review/widgets/ResultsWebPane.h"

#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace zelt::review::ui
{

/// What the results window's buttons do to the exam; the session binds them to its state. An unset one does
/// nothing.
struct ResultsActions {
    std::function<review::GoBackOutcome()> goBack;        ///< "返  回": the clock step (review::GoBack)
    std::function<std::optional<QString>()> leave;        ///< "退  出", close box: review::LeaveResults
    std::function<review::AnswersOutcome()> buildAnswers; ///< "生成答案": review::BuildAnswers
};

/// The results window: the score grid, the exam total, one question page at a time with the question text and
/// the error information, the web pane over the page, and the ways on: explanation, reference answers, back to
/// the exam, out to the login. Where the candidate goes next is reported, not opened here. A paper with missed
/// points opens on its first page with errors and the web pane hidden; a paper without errors under the web pane.
///
/// Given an opinion, the page of a fill-in or correction question with missed points also shows, below the error
/// information, what running the programs says about each missed point (TxtOpinion). The runs go on in the
/// background from the window's opening; closing the window stops them.
class frmGrade : public QWidget
{
    Q_OBJECT

  public:
    /// The results of view; its buttons act through actions.
    explicit frmGrade(review::ResultsView view, ResultsActions actions = {}, ResultsWebPane web = {},
                      std::optional<review::ResultsOpinion> opinion = std::nullopt, QWidget *parent = nullptr);
    /// Stops the runs of the opinion and waits for their end.
    ~frmGrade() override;
    frmGrade(const frmGrade &) = delete;
    frmGrade &operator=(const frmGrade &) = delete;

    /// The window's caption as designed, before the set number is added.
    static QString designCaption();

  Q_SIGNALS:
    /// "返  回": the clock step is done; the exam desk opens again. The window closes after this.
    void backToExam();
    /// "退  出" or the close box: the exam state is saved; the login opens. Any notice about the save is shown
    /// after this.
    void leftToLogin();
    /// "成绩记录": the candidate wants to see the score history; the results stay open.
    void historyRequested();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void Form_Load();
    void fillGrid();
    void fillPage(const review::QuestionPage &page);
    void openOnMistakes();
    void cmdPre_Click();
    void cmdNext_Click();
    void cmdBuildResult_Click();
    void cmdConstrue_Click();
    void cmdGoBack_Click();
    void cmdExit_Click();
    void toLogin();
    void makeRoomForOpinion();
    void startOpinion();
    void showOpinion(int page);
    void stopOpinion();

    QGroupBox *Frame2;
    QLabel *Label3;
    QPushButton *cmdPre;
    QPushButton *cmdNext;
    QGroupBox *Frame3;
    QLabel *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11, *Label12;
    QTableWidget *MyFlex;
    QGroupBox *Frame1;
    QLabel *Label1;
    QTextEdit *RTxtBox1;
    QLabel *Label2;
    QTextEdit *RTxtBox2;
    QWidget *WebBrowser1;
    QWidget *Picture1;
    QPushButton *CmdNews;
    QPushButton *CmdKsErr;
    QPushButton *cmdHistory;
    QWidget *Picture2;
    QPushButton *cmdBuildResult;
    QPushButton *cmdConstrue;
    QPushButton *cmdGoBack;
    QPushButton *cmdExit;

    QLabel *LabOpinion = nullptr;
    QTextEdit *TxtOpinion = nullptr;

    review::ResultsView m_view;
    ResultsActions m_actions;
    ResultsWebPane m_web;
    std::optional<review::ResultsOpinion> m_opinion;
    std::array<int, 2> m_errorBoxHeights{};              ///< of RTxtBox2 beside the opinion, and without it
    std::array<bool, 3> m_opinionAsked{};                ///< per page: the page has points to judge
    std::array<std::optional<QString>, 3> m_opinionText; ///< per page: the opinion, once the runs are done
    std::shared_ptr<std::atomic<bool>> m_opinionStop;
    std::future<void> m_opinionRuns;
    review::ResultsPages m_pages;
    bool m_closing = false; ///< Exit or Go back is closing the window
};

} // namespace zelt::review::ui

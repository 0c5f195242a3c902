#pragma once

#include "review/Results.h"
#include "review/widgets/ResultsWebPane.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace zelt::ui
{

/// The results window: the score grid, the exam total, one question page at a time with the question text and
/// the error information, the web pane over the page, and the ways on: explanation, reference answers, back to
/// the exam, out to the login. Where the candidate goes next is reported, not opened here.
class frmGrade : public QWidget
{
    Q_OBJECT

  public:
    /// The results of the exam in state.
    explicit frmGrade(ExamState &state, ResultsWebPane web = {}, QWidget *parent = nullptr);

    /// The window's caption as designed, before the set number is added.
    static QString designCaption();

  Q_SIGNALS:
    /// "返  回": the clock step is done; the exam desk opens again. The window closes after this.
    void backToExam();
    /// "退  出" or the close box: the exam state is saved; the login opens. Any notice about the save is shown
    /// after this.
    void leftToLogin();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void Form_Load();
    void fillGrid();
    void fillPage(const review::QuestionPage &page);
    void cmdPre_Click();
    void cmdNext_Click();
    void cmdBuildResult_Click();
    void cmdConstrue_Click();
    void cmdGoBack_Click();
    void cmdExit_Click();
    void toLogin();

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
    QWidget *Picture2;
    QPushButton *cmdBuildResult;
    QPushButton *cmdConstrue;
    QPushButton *cmdGoBack;
    QPushButton *cmdExit;

    ExamState &m_state;
    ResultsWebPane m_web;
    review::ResultsPages m_pages;
    bool m_closing = false; ///< Exit or Go back is closing the window
};

} // namespace zelt::ui

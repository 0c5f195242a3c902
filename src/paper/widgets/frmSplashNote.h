#pragma once

#include "platform/widgets/PictureForm.h"

#include <array>

class QLabel;
class QRadioButton;

namespace zelt
{
struct ExamState;
struct NoticeTime;
} // namespace zelt

namespace zelt::ui
{

class PictureButton;

/// The exam notice: shows the candidate, the remaining time and the three questions, and on OK draws a new paper
/// (random or by number) or reopens the resumed one, then hands over to the exam desk.
class frmSplashNote : public PictureForm
{
    Q_OBJECT
  public:
    explicit frmSplashNote(ExamState &state, QWidget *parent = nullptr);

    QLabel *LabNum;
    QLabel *LabName;
    QLabel *LabTimeMM;
    QLabel *LabTimeSS;
    /// Opt[0] "随机抽题" (objectName "Opt_0"), Opt[1] "固定抽题" (objectName "Opt_1").
    std::array<QRadioButton *, 2> Opt{};
    PictureButton *cmdOK;
    /// "专项练习": practice single questions instead of the exam.
    PictureButton *cmdPractice;

  Q_SIGNALS:
    /// The paper is ready: the exam desk is next.
    void paperOpened();
    /// The notice closed without a paper (Esc, the close box): back to the login.
    void leftWithoutPaper();
    /// The candidate chose practice ("专项练习"); the notice stays for the way back.
    void practiceChosen();

  private Q_SLOTS:
    void cmdOK_Click();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void Form_Load();
    void showTime(const NoticeTime &time);
    ExamState &m_state;
    bool m_opened = false; ///< the desk opened: closing is the hand-over, not a way back to the login
};

} // namespace zelt::ui

#pragma once

#include "paper/Login.h"
#include "paper/PaperDraw.h"
#include "platform/widgets/PictureForm.h"

#include <array>
#include <functional>

class QLabel;
class QRadioButton;

namespace zelt::platform::ui
{
class PictureButton;
} // namespace zelt::platform::ui

namespace zelt::paper::ui
{

/// The exam notice: shows the candidate, the remaining time and the three questions, and on OK draws a new paper
/// (random or by number) or reopens the resumed one, then hands over to the exam desk.
class frmSplashNote : public platform::ui::PictureForm
{
    Q_OBJECT
  public:
    /// What OK does to the exam: the session binds it to its state and the paper flows.
    struct Service {
        /// Draws (or reopens) the paper (drawPaper()), asking and telling the candidate through prompts; showTime
        /// receives the time a resumed paper goes on with.
        std::function<DrawOutcome(DrawMode mode, const DrawPrompts &prompts,
                                  const std::function<void(const QString &mm, const QString &ss)> &showTime)>
            draw;
        /// The time the paper starts with now (startingTime()), shown again when nothing could be resumed.
        std::function<NoticeTime()> startingTime;
    };

    /// The notice as view says (noticeView()), with OK running service.
    frmSplashNote(const NoticeView &view, Service service, QWidget *parent = nullptr);

    QLabel *LabNum;
    QLabel *LabName;
    QLabel *LabTimeMM;
    QLabel *LabTimeSS;
    /// Opt[0] "随机抽题" (objectName "Opt_0"), Opt[1] "固定抽题" (objectName "Opt_1").
    std::array<QRadioButton *, 2> Opt{};
    platform::ui::PictureButton *cmdOK;
    /// "专项练习": practice single questions instead of the exam.
    platform::ui::PictureButton *cmdPractice;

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
    void Form_Load(const NoticeView &view);
    void showTime(const NoticeTime &time);
    Service m_service;
    bool m_opened = false; ///< the desk opened: closing is the hand-over, not a way back to the login
};

} // namespace zelt::paper::ui

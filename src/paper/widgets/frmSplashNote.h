#pragma once

#include "platform/widgets/PictureForm.h"

#include <array>

class QLabel;
class QRadioButton;

namespace zelt::ui
{

class PictureButton;

/// The exam notice: shows the candidate, the remaining time and the three questions, and on OK draws a new paper
/// (random or by number) or reopens the resumed one, then hands over to the exam desk.
class frmSplashNote : public PictureForm
{
    Q_OBJECT
  public:
    explicit frmSplashNote(QWidget *parent = nullptr);

    QLabel *LabNum;
    QLabel *LabName;
    QLabel *LabTimeMM;
    QLabel *LabTimeSS;
    /// Opt[0] "随机抽题" (objectName "Opt_0"), Opt[1] "固定抽题" (objectName "Opt_1").
    std::array<QRadioButton *, 2> Opt{};
    PictureButton *cmdOK;

  private Q_SLOTS:
    void cmdOK_Click();

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void Form_Load();
};

} // namespace zelt::ui

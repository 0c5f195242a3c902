#pragma once

#include "platform/widgets/PictureForm.h"

namespace zelt::ui
{

class PictureButton;

/// The first window of the release edition: the product picture with a login and a cancel button.
class frmSplash : public PictureForm
{
    Q_OBJECT
  public:
    explicit frmSplash(QWidget *parent = nullptr);

    PictureButton *cmdLogin;
    PictureButton *cmdCancel;

  private Q_SLOTS:
    void cmdLogin_Click();
    void cmdCancel_Click();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

} // namespace zelt::ui

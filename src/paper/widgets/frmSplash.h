#pragma once

#include "platform/widgets/PictureForm.h"

#include <functional>

namespace zelt::platform::ui
{
class PictureButton;
} // namespace zelt::platform::ui

namespace zelt::paper::ui
{

/// The first window of the release edition: the product picture with a login and a cancel button. The login
/// button runs the login preparation it was given (the DOS-box folder, the resource paths), then reports the choice.
class frmSplash : public platform::ui::PictureForm
{
    Q_OBJECT
  public:
    explicit frmSplash(std::function<void()> prepareLogin = {}, QWidget *parent = nullptr);

    platform::ui::PictureButton *cmdLogin;
    platform::ui::PictureButton *cmdCancel;

  Q_SIGNALS:
    /// The login button: the DOS-box folder and the resource paths are prepared; the login is next.
    void loginChosen();
    /// The cancel button (or Esc, or the window manager's close): the program ends.
    void cancelled();

  private Q_SLOTS:
    void cmdLogin_Click();
    void cmdCancel_Click();

  private:
    std::function<void()> m_prepareLogin;
};

} // namespace zelt::paper::ui

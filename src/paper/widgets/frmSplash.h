#pragma once

#include "platform/widgets/PictureForm.h"

#include <functional>

namespace zelt
{
struct ExamState;
}

namespace zelt::ui
{

class PictureButton;

/// The first window of the release edition: the product picture with a login and a cancel button. The login
/// button prepares the DOS-box folder with the service it was given, then reports the choice.
class frmSplash : public PictureForm
{
    Q_OBJECT
  public:
    explicit frmSplash(ExamState &state, std::function<void()> prepareDosFolder = {}, QWidget *parent = nullptr);

    PictureButton *cmdLogin;
    PictureButton *cmdCancel;

  Q_SIGNALS:
    /// The login button: the DOS-box folder and the resource paths are prepared; the login is next.
    void loginChosen();
    /// The cancel button (or Esc, or the window manager's close): the program ends.
    void cancelled();

  private Q_SLOTS:
    void cmdLogin_Click();
    void cmdCancel_Click();

  private:
    ExamState &m_state;
    std::function<void()> m_prepareDosFolder;
};

} // namespace zelt::ui

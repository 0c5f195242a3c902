/*
 * Implements the release edition's splash window: the product picture with a login button and a
 * quit button. Login runs the preparation callback it was given, announces the choice, then
 * closes. Quit closes, then announces. The window deletes itself when closed.
 */
#include "paper/widgets/frmSplash.h"

#include "platform/widgets/PictureButton.h"
#include "startup/FixedPaths.h"

namespace zelt::paper::ui
{

frmSplash::frmSplash(std::function<void()> prepareLogin, QWidget *parent)
    : platform::ui::PictureForm(QStringLiteral(":/login/splash.svg"), QSize(560, 340), parent),
      m_prepareLogin(std::move(prepareLogin))
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(startup::fixed::appTitle());
    setAttribute(Qt::WA_DeleteOnClose);

    cmdLogin =
        new platform::ui::PictureButton(QStringLiteral(":/login/button-primary.svg"), QStringLiteral("登 录"), this);
    cmdLogin->setObjectName(QStringLiteral("cmdLogin"));
    cmdLogin->setCaptionColor(Qt::white);
    cmdLogin->setGeometry(296, 276, 116, 40);

    cmdCancel =
        new platform::ui::PictureButton(QStringLiteral(":/login/button-secondary.svg"), QStringLiteral("退 出"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(424, 276, 116, 40);

    connect(cmdLogin, &QAbstractButton::clicked, this, &frmSplash::cmdLogin_Click);
    connect(cmdCancel, &QAbstractButton::clicked, this, &frmSplash::cmdCancel_Click);
    setTabOrder(cmdLogin, cmdCancel);
    setKeyButtons(cmdLogin, cmdCancel);
    cmdLogin->setFocus();
}

// The preparation runs before loginChosen() is emitted, so receivers see it done; an empty
// callback is skipped.
void frmSplash::cmdLogin_Click()
{
    if (m_prepareLogin) {
        m_prepareLogin();
    }
    Q_EMIT loginChosen();
    close();
}

// Here close() comes before the signal, unlike the login path.
void frmSplash::cmdCancel_Click()
{
    close();
    Q_EMIT cancelled();
}

} // namespace zelt::paper::ui

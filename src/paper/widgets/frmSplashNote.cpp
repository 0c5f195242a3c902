/*
 * Implements the exam notice window. It shows the ticket number, the name and the remaining time,
 * offers a choice between a random and a fixed draw, and starts the draw through the injected
 * service. The draw runs synchronously inside the OK slot and pushes time updates through a
 * callback. The outcome decides whether the window opens the paper and closes, restores OK, or
 * stays in a failed state. The m_opened flag, set before closing on success, keeps closeEvent from
 * reporting an exit without a paper.
 */
#include "paper/widgets/frmSplashNote.h"

#include "platform/Dialogs.h"
#include "platform/widgets/PictureButton.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

namespace zelt::paper::ui
{

namespace
{

// These labels are bold and vertically centred whatever horizontal alignment is passed in.
QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &where, Qt::Alignment align)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(where);
    l->setAlignment(align | Qt::AlignVCenter);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

frmSplashNote::frmSplashNote(const NoticeView &view, Service service, QWidget *parent)
    : platform::ui::PictureForm(QStringLiteral(":/login/notice.svg"), QSize(680, 440), parent),
      m_service(std::move(service))
{
    setObjectName(QStringLiteral("frmSplashNote"));
    setWindowTitle(QStringLiteral("考试须知"));
    setAttribute(Qt::WA_DeleteOnClose);

    // Placed after the captions of the picture: 准考证号 … 姓名 … 考试剩余时间 … 分 … 秒.
    LabNum = label(this, "LabNum", QString(), QRect(104, 118, 156, 28), Qt::AlignLeft);
    LabName = label(this, "LabName", QString(), QRect(304, 118, 120, 28), Qt::AlignLeft);
    // The designer values show 60 minutes and 0 seconds until Form_Load puts the view's time in
    // their place.
    LabTimeMM = label(this, "LabTimeMM", QStringLiteral("60"), QRect(524, 118, 34, 28), Qt::AlignRight);
    LabTimeSS = label(this, "LabTimeSS", QStringLiteral("0"), QRect(580, 118, 34, 28), Qt::AlignRight);

    Opt[0] = new QRadioButton(QStringLiteral("随机抽题"), this);
    Opt[0]->setObjectName(QStringLiteral("Opt_0"));
    Opt[0]->setGeometry(40, 350, 200, 28);
    // A random draw is the default choice.
    Opt[0]->setChecked(true);
    Opt[1] = new QRadioButton(QStringLiteral("固定抽题"), this);
    Opt[1]->setObjectName(QStringLiteral("Opt_1"));
    Opt[1]->setGeometry(40, 384, 200, 28);
    for (QRadioButton *o : Opt) {
        o->resize(o->sizeHint().width(), o->height()); // a click beside the caption does not choose it
    }

    cmdOK =
        new platform::ui::PictureButton(QStringLiteral(":/login/button-primary.svg"), QStringLiteral("开始考试"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setCaptionColor(Qt::white);
    cmdOK->setGeometry(500, 362, 140, 42);

    // Beside the exam draw: practice of single questions, without a paper and without the clock.
    cmdPractice = new platform::ui::PictureButton(QStringLiteral(":/login/button-secondary.svg"),
                                                  QStringLiteral("专项练习"), this);
    cmdPractice->setObjectName(QStringLiteral("cmdPractice"));
    cmdPractice->setGeometry(344, 362, 140, 42);

    connect(cmdOK, &QAbstractButton::clicked, this, &frmSplashNote::cmdOK_Click);
    connect(cmdPractice, &QAbstractButton::clicked, this, &frmSplashNote::practiceChosen);
    setTabOrder(Opt[0], Opt[1]);
    setTabOrder(Opt[1], cmdOK);
    setTabOrder(cmdOK, cmdPractice);

    setCloseBox(true);
    // The view is applied after every widget exists, because it writes to the labels and the draw
    // choice.
    Form_Load(view);
    cmdOK->setFocus();
}

// The draw choice is shown only when the view allows it, and the tooltips show the full name and
// ticket number if the labels cut them off.
void frmSplashNote::Form_Load(const NoticeView &view)
{
    for (QRadioButton *o : Opt) {
        o->setVisible(view.showDrawChoice);
    }
    LabName->setText(view.name);
    LabNum->setText(view.ticketNumber);
    LabName->setToolTip(view.name);
    LabNum->setToolTip(view.ticketNumber);
    showTime(view.time);
}

void frmSplashNote::showTime(const NoticeTime &time)
{
    LabTimeMM->setText(time.minutes);
    LabTimeSS->setText(time.seconds);
}

void frmSplashNote::cmdOK_Click()
{
    // Hidden at once, so the button cannot be pressed twice while the paper is prepared.
    cmdOK->hide();
    // Opt[1] checked selects a fixed draw; any other state selects a random one.
    const DrawMode mode = Opt[1]->isChecked() ? DrawMode::Fixed : DrawMode::Random;
    // Without a draw service, the button comes back at once and nothing happens.
    if (!m_service.draw) {
        cmdOK->show();
        return;
    }
    // The prompts let the draw ask for input and show messages through the shared dialogs, without
    // knowing about this window.
    DrawPrompts prompts;
    prompts.ask = [](const QString &prompt, const QString &title, const QString &initial) {
        return platform::dialogs().input(prompt, title, initial);
    };
    prompts.tell = [](const QString &text, const QString &caption, platform::Dialogs::Icon icon) {
        platform::dialogs().message(text, caption, platform::Dialogs::Buttons::Ok, icon);
    };
    // The draw blocks the event loop, so the callback calls repaint() to paint each time update at
    // once instead of waiting for a later paint event.
    const DrawOutcome out = m_service.draw(mode, prompts, [this](const QString &mm, const QString &ss) {
        LabTimeMM->setText(mm);
        LabTimeSS->setText(ss);
        LabTimeMM->repaint();
        LabTimeSS->repaint();
    });
    switch (out.kind) {
    case DrawOutcome::Opened:
        // This is set before close() so closeEvent does not emit leftWithoutPaper().
        m_opened = true;
        Q_EMIT paperOpened();
        close();
        break;
    case DrawOutcome::NothingToResume:
        // Nothing to resume: the candidate chooses a new draw here, with a full clock.
        if (m_service.startingTime) {
            // The clock is reset to the starting time only if the service provides one.
            showTime(m_service.startingTime());
        }
        for (QRadioButton *o : Opt) {
            o->show();
        }
        cmdOK->show();
        cmdOK->setFocus();
        break;
    case DrawOutcome::Cancelled:
    // The candidate can retry from here, so OK returns with focus.
    case DrawOutcome::OutOfRange:
    case DrawOutcome::FaultySet:
        cmdOK->show();
        cmdOK->setFocus();
        break;
    case DrawOutcome::Failed:
        showCmdOKErr(QStringLiteral("frmSplashNote"), out.description);
        // The button stays hidden; the close box and Esc lead back to the login.
        break;
    }
}

// Esc closes the window, which leads to closeEvent. Enter presses the practice button when it has
// focus, and otherwise presses OK only while OK is visible. The practice check comes first so that
// Enter on the practice button never starts a draw. Other keys go to the base form.
void frmSplashNote::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == cmdPractice) {
        event->accept();
        cmdPractice->click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cmdOK->isVisible()) {
        event->accept();
        cmdOK->click();
        return;
    }
    platform::ui::PictureForm::keyPressEvent(event);
}

// The base handler still runs afterwards, so the close goes ahead either way.
void frmSplashNote::closeEvent(QCloseEvent *event)
{
    // Leaving the notice without a paper (Esc, the close box) goes back to the login, never to a dead end.
    if (!m_opened) {
        Q_EMIT leftWithoutPaper();
    }
    platform::ui::PictureForm::closeEvent(event);
}

} // namespace zelt::paper::ui

/*
 * Runs the exam bar: a frameless, always-on-top strip whose PanelBar draws four panels (desk
 * window switch, candidate, clock, hand-in) and reports clicks on them. A one-second timer ticks
 * the ExamBar state in m_bar, which supplies the clock text and says when to warn or hand in.
 * Panel clicks go to m_bar.panelClick, whose answer hides or shows the desk or starts HandIn. The
 * flags m_checking and m_handInRunning keep a hand-in check, a time-up and a hand-in from
 * overlapping.
 */
#include "desk/widgets/frmSuspend.h"

#include "desk/widgets/DeskLook.h"
#include "desk/widgets/FrmAlert.h"
#include "desk/widgets/frmMain.h"
#include "platform/Dialogs.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/Twips.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

namespace zelt::desk::ui
{

namespace
{
// Fill, outer border, separators between panels and panel text, as drawn by paintEvent.
const QColor kBackground(0xf6, 0xf8, 0xfa);
const QColor kBorder(0x8c, 0x95, 0x9f);
const QColor kSeparator(0xd0, 0xd7, 0xde);
const QColor kText(0x1f, 0x23, 0x28);
// Panel indexes from ExamBar: the time panel holds the clock label, and the hand-in panel is drawn
// bold in the accent colour.
constexpr int kTimePanel = ExamBar::TimePanel;
constexpr int kHandInPanel = ExamBar::HandInPanel;
} // namespace

PanelBar::PanelBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    // Without tracking, mouseMoveEvent only arrives while a button is held, which is all the drag
    // needs.
    setMouseTracking(false);
}

void PanelBar::setPanels(const QList<Panel> &panels)
{
    m_panels = panels;
    // The width hint is the sum of the panel widths, so layouts must be told it changed.
    updateGeometry();
    update();
}

QString PanelBar::panelText(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels[index].text : QString();
}

void PanelBar::setPanelText(int index, const QString &text)
{
    if (index >= 0 && index < m_panels.size()) {
        m_panels[index].text = text;
        update(panelRect(index));
    }
}

QString PanelBar::panelToolTip(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels[index].toolTip : QString();
}

QRect PanelBar::panelRect(int index) const
{
    // Panels sit side by side from x = 1, inside the one-pixel border, each at its own width: with
    // widths 100 and 200, panel 1 starts at x 101. Any other index gives an empty rectangle.
    int left = 1;
    for (int i = 0; i < m_panels.size(); ++i) {
        if (i == index) {
            return QRect(left, 1, m_panels[i].width, height() - 2);
        }
        left += m_panels[i].width;
    }
    return QRect();
}

int PanelBar::panelAt(const QPoint &pos) const
{
    for (int i = 0; i < m_panels.size(); ++i) {
        if (panelRect(i).contains(pos)) {
            return i;
        }
    }
    return -1;
}

QSize PanelBar::sizeHint() const
{
    int width = 2;
    for (const Panel &p : m_panels) {
        width += p.width;
    }
    return QSize(width, platform::ui::twips(345));
}

bool PanelBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = panelAt(help->pos());
        const QString tip = panelToolTip(index);
        // Index -1, a point on no panel, also has an empty tip. The event is consumed either way,
        // so QWidget's own tooltip never shows.
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Passing the panel's rectangle hides the tip once the pointer leaves that panel.
            QToolTip::showText(help->globalPos(), tip, this, panelRect(index));
        }
        return true;
    }
    return QWidget::event(event);
}

void PanelBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    p.setPen(kBorder);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int i = 0; i < m_panels.size(); ++i) {
        const QRect r = panelRect(i);
        // A separator on the left edge of every panel but the first, inset 3 pixels from top and
        // bottom; text is elided to the panel width less 4 pixels of padding on each side.
        if (i > 0) {
            p.setPen(kSeparator);
            p.drawLine(r.left(), r.top() + 3, r.left(), r.bottom() - 3);
        }
        QFont f = font();
        f.setBold(i == kHandInPanel);
        p.setFont(f);
        p.setPen(i == kHandInPanel ? platform::ui::accentColor() : kText);
        p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                   fontMetrics().elidedText(m_panels[i].text, Qt::ElideRight, r.width() - 8));
    }
}

void PanelBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_pressed = true;
    m_moving = false;
    m_systemMove = false;
    // Global positions, since the window itself moves during the drag and local positions would
    // move with it.
    m_pressGlobal = event->globalPosition().toPoint();
    m_windowAtPress = window()->pos();
}

void PanelBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    if (!m_moving) {
        // Until the pointer has moved the start-drag distance, the press may still end as a click.
        if (delta.manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        m_moving = true;
        // The window manager moves the window as if its title bar had been grabbed; without one we move it.
        const QWindow *handle = window()->windowHandle();
        // startSystemMove returns false where the platform cannot move the window itself; then
        // each move places the window by the pointer's offset: pressed at (500, 10) with the
        // window at (300, 0), the pointer at (520, 15) puts it at (320, 5).
        m_systemMove = handle && const_cast<QWindow *>(handle)->startSystemMove();
    }
    if (!m_systemMove) {
        window()->move(m_windowAtPress + delta);
    }
}

void PanelBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        return;
    }
    m_pressed = false;
    if (m_moving) {
        m_moving = false;
        return;
    }
    // A drag ends before this, so only a press and release without movement reach here; the panel
    // under the release is the one clicked.
    const int index = panelAt(event->position().toPoint());
    if (index >= 0) {
        Q_EMIT PanelClick(index);
    }
}

frmSuspend::frmSuspend(ExamBar bar, HandInService handIn, QWidget *parent)
    : QWidget(parent), m_handIn(std::move(handIn)), m_bar(std::move(bar))
{
    setObjectName(QStringLiteral("frmSuspend"));
    // A tool window is kept out of the task bar; it still counts as a window of the program, so closing the bar
    // last ends the program.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_QuitOnClose, true);
    setAttribute(Qt::WA_DeleteOnClose, true);
    // Together with WindowDoesNotAcceptFocus, showing or clicking the bar does not take the focus
    // from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setFont(deskFont(9));

    StatusBar = new PanelBar(this);
    // Panels in order: window switch, candidate (filled in Form_Load), clock (covered by
    // richTxtTime) and hand-in; only the first and last have tooltips.
    StatusBar->setPanels({
        {ExamBar::hidePanelText(), QStringLiteral("点击切换窗口"), platform::ui::twips(1680)},
        {QString(), QString(), platform::ui::twips(3200)},
        {QString(), QString(), platform::ui::twips(1800)},
        {ExamBar::handInPanelText(), QStringLiteral("点击交卷"), platform::ui::twips(1200)},
    });
    setFixedSize(platform::ui::twips(7905), platform::ui::twips(345));
    // The PanelBar covers the whole window, so every press on the bar goes through its
    // drag-or-click handling.
    StatusBar->setGeometry(rect());

    richTxtTime = new QLabel(StatusBar);
    richTxtTime->setObjectName(QStringLiteral("richTxtTime"));
    richTxtTime->setAlignment(Qt::AlignCenter);
    // Clicks and drags on the clock fall through to the PanelBar beneath it.
    richTxtTime->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont timeFont = deskFont(10, true);
    timeFont.setStyleHint(QFont::Monospace);
    richTxtTime->setFont(timeFont);
    richTxtTime->setStyleSheet(QStringLiteral("QLabel { color: %1; background: #ffffff; border: 1px solid #d0d7de;"
                                              " border-radius: 3px; }")
                                   .arg(platform::ui::accentColor().name()));
    const QRect timePanel = StatusBar->panelRect(kTimePanel);
    const QSize timeSize(platform::ui::twips(1215), platform::ui::twips(300));
    // Centred in the time panel: the top-left corner is the panel's centre less half the label
    // size.
    richTxtTime->setGeometry(QRect(timePanel.center() - QPoint(timeSize.width() / 2, timeSize.height() / 2), timeSize));

    tmrTest = new QTimer(this);
    tmrTest->setObjectName(QStringLiteral("tmrTest"));
    tmrTest->setInterval(1000);
    connect(tmrTest, &QTimer::timeout, this, &frmSuspend::tmrTest_Timer);
    connect(StatusBar, &PanelBar::PanelClick, this, &frmSuspend::StatusBar_PanelClick);

    // Form_Load runs before the timer starts, so m_bar is restarted and the loaded time shown
    // before any tick.
    Form_Load();
    tmrTest->start();
}

void frmSuspend::setMainWindow(frmMain *main)
{
    // Only the current desk window's close box reports to the bar. A null main is allowed; every
    // use of m_main checks it.
    if (m_main) {
        disconnect(m_main, nullptr, this, nullptr);
    }
    m_main = main;
    if (main) {
        connect(main, &frmMain::hiddenByCloseBox, this, &frmSuspend::mainWindowHidden);
    }
}

void frmSuspend::stopClock()
{
    tmrTest->stop();
}

FrmAlert *frmSuspend::alert() const
{
    return m_alert;
}

QString frmSuspend::resultsUnavailableText()
{
    return QStringLiteral("试卷已评分，但本程序暂不提供成绩窗口，无法显示成绩。");
}

void frmSuspend::Form_Load()
{
    m_bar.restart();
    // Translucent where the window system blends windows; elsewhere the bar is simply opaque.
    setWindowOpacity(150.0 / 255.0);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred horizontally at the top of the primary screen's free area; with no primary
        // screen the window stays where it is.
        move(area.left() + (area.width() - width()) / 2, area.top());
    }
    StatusBar->setPanelText(1, m_bar.candidateText());
    if (const std::optional<QString> time = m_bar.loadTime()) {
        richTxtTime->setText(*time);
    }
}

void frmSuspend::tmrTest_Timer()
{
    const TickResult r = m_bar.tick();
    if (r.timeText) {
        richTxtTime->setText(*r.timeText);
    }
    switch (r.outcome) {
    case TickOutcome::Warning:
        // One alert is created and reused; each Warning tick shows it again.
        if (!m_alert) {
            m_alert = new FrmAlert();
        }
        m_alert->show();
        break;
    case TickOutcome::TimeUp:
        // The clock stops first, so no further tick can arrive while timeUp waits for open boxes.
        tmrTest->stop();
        timeUp();
        break;
    case TickOutcome::Counting:
    case TickOutcome::Idle:
        break;
    }
}

void frmSuspend::setHandInCheck(HandInCheck check, std::function<void()> interrupt)
{
    m_handInCheck = std::move(check);
    // The interrupt callback is how timeUp ends a check that is still running.
    m_interruptCheck = std::move(interrupt);
}

void frmSuspend::setBeforeHandIn(std::function<bool(bool timeUp)> before)
{
    m_beforeHandIn = std::move(before);
}

void frmSuspend::StatusBar_PanelClick(int index)
{
    // The check runs only for a hand-in panel click when no check or hand-in is under way;
    // otherwise the click goes straight to m_bar.panelClick. m_checking marks the check so timeUp
    // can interrupt it.
    if (index == ExamBar::HandInPanel && m_handInCheck && !m_checking && !m_handInRunning && !m_bar.handingIn()) {
        m_checking = true;
        const bool goOn = m_handInCheck();
        m_checking = false;
        if (!goOn || m_handInRunning || m_bar.handingIn()) {
            return; // back to the exam, or the time ran out during the check
        }
    }
    // An OK/Cancel question under the bar's caption, true only for OK; m_bar.panelClick chooses
    // whether to ask it.
    const auto confirm = [](const QString &question) {
        return platform::dialogs().message(question, ExamBar::messageCaption(), platform::Dialogs::Buttons::OkCancel,
                                           platform::Dialogs::Icon::Question) == platform::Dialogs::Answer::Ok;
    };
    switch (m_bar.panelClick(index, confirm)) {
    case PanelAction::HideMain:
        if (m_main) {
            m_main->hide();
        }
        StatusBar->setPanelText(ExamBar::WindowPanel, m_bar.windowPanelText());
        break;
    case PanelAction::ShowMain:
        if (m_main) {
            m_main->show();
            m_main->raise();
            m_main->activateWindow();
        }
        StatusBar->setPanelText(ExamBar::WindowPanel, m_bar.windowPanelText());
        break;
    case PanelAction::HandIn:
        HandIn();
        break;
    case PanelAction::None:
        break;
    }
}

void frmSuspend::mainWindowHidden()
{
    // The desk was hidden by its own close box rather than by the bar; m_bar is told so the window
    // panel's text matches.
    m_bar.mainWindowHidden();
    StatusBar->setPanelText(ExamBar::WindowPanel, m_bar.windowPanelText());
}

void frmSuspend::timeUp()
{
    if (m_handInRunning || m_bar.handingIn()) {
        return; // the candidate's own hand-in got there first
    }
    // A box is open (a hand-in confirmation, the Turbo C path, any box of the desk): its handler is still on the
    // stack. The boxes are closed first and the hand-in runs once they have all returned, from the event loop.
    if (platform::dialogs().openBoxes() > 0 || m_checking) {
        platform::dialogs().interruptOpenBoxes();
        if (m_checking && m_interruptCheck) {
            m_interruptCheck();
        }
        // Retries every 10 milliseconds until no box is open and no check is running.
        QTimer::singleShot(10, this, &frmSuspend::timeUp);
        return;
    }
    platform::dialogs().endInterruption();
    platform::dialogs().message(ExamBar::timeUpText(), ExamBar::messageCaption(), platform::Dialogs::Buttons::Ok,
                                platform::Dialogs::Icon::None);
    // Set only for this call, so the before-hand-in callback is told the time ran out and a
    // refusal from it is ignored.
    m_timeUpHandIn = true;
    HandIn();
    m_timeUpHandIn = false;
}

void frmSuspend::HandIn()
{
    if (m_handInRunning) {
        return; // one hand-in at a time
    }
    m_handInRunning = true;
    // A false answer from the before-hand-in callback returns to the exam only for the candidate's
    // own hand-in; on time-up the hand-in goes on.
    if (m_beforeHandIn && !m_beforeHandIn(m_timeUpHandIn) && !m_timeUpHandIn) {
        m_handInRunning = false; // not ready: back to the exam, the clock still running
        return;
    }
    // From here on m_bar reports handingIn, which makes timeUp and the hand-in check stand aside;
    // the clock, the alert and the desk window are shut down before the service runs.
    m_bar.beginHandIn();
    tmrTest->stop();
    if (m_alert) {
        m_alert->close();
    }
    if (m_main) {
        m_main->unload();
    }
    const HandInResult r = m_handIn ? m_handIn() : HandInResult{};
    // Cleared before any outcome box opens, so after a Stopped hand-in the panel can start it
    // again.
    m_handInRunning = false;
    switch (r.outcome) {
    case HandInOutcome::Graded:
        // The graded signal is emitted only when something is connected to it; otherwise a box
        // says the results cannot be shown.
        if (isSignalConnected(QMetaMethod::fromSignal(&frmSuspend::graded))) {
            Q_EMIT graded();
        } else {
            platform::dialogs().message(resultsUnavailableText(), QStringLiteral("信息提示"),
                                        platform::Dialogs::Buttons::Ok, platform::Dialogs::Icon::Information);
        }
        // Closing also deletes the bar.
        close();
        break;
    case HandInOutcome::Left:
        if (!r.notice.isEmpty()) {
            platform::dialogs().message(r.notice, QStringLiteral("信息提示"), platform::Dialogs::Buttons::Ok,
                                        platform::Dialogs::Icon::Exclamation);
        }
        close();
        break;
    case HandInOutcome::Stopped:
        // The bar stays: its hand-in panel starts the hand-in again.
        platform::dialogs().message(QStringLiteral("交卷未完成：") + r.failure + QStringLiteral("\n请点击“交卷”重试。"),
                                    QStringLiteral("信息提示"), platform::Dialogs::Buttons::Ok,
                                    platform::Dialogs::Icon::Exclamation);
        break;
    }
}

} // namespace zelt::desk::ui

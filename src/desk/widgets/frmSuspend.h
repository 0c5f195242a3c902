#pragma once

#include "desk/ExamBar.h"
#include "desk/HandInResult.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;

namespace zelt::desk::ui
{

class frmMain;
class FrmAlert;

/// The status bar of the exam bar: panels side by side with texts and tooltips. A click without moving reports
/// the panel; dragging anywhere moves the whole window (the window manager's move, or our own without one).
class PanelBar : public QWidget
{
    Q_OBJECT

  public:
    struct Panel {
        QString text;
        QString toolTip;
        int width = 0; ///< logical pixels
    };

    explicit PanelBar(QWidget *parent = nullptr);

    void setPanels(const QList<Panel> &panels);
    int panelCount() const { return int(m_panels.size()); }
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);
    QString panelToolTip(int index) const;
    QRect panelRect(int index) const;
    /// Index of the panel at pos, or -1.
    int panelAt(const QPoint &pos) const;

    QSize sizeHint() const override;

  Q_SIGNALS:
    void PanelClick(int index);

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    QList<Panel> m_panels;
    bool m_pressed = false;
    bool m_moving = false;
    bool m_systemMove = false;
    QPoint m_pressGlobal;
    QPoint m_windowAtPress;
};

/// The floating exam bar: candidate, remaining time, hide/show of the main window and the hand-in. Always on top,
/// at the top centre of the screen, not in the task bar, translucent where the window system allows it.
class frmSuspend : public QWidget
{
    Q_OBJECT

  public:
    /// The hand-in proper (the status file, grading or leaving), run once the bar has stopped the clock and closed
    /// the desk.
    using HandInService = std::function<HandInResult()>;

    /// The bar of the exam that bar (its rules, built on the exam by the session) works on.
    frmSuspend(ExamBar bar, HandInService handIn, QWidget *parent = nullptr);

    /// Stops the countdown (the session ends with the desktop's): no more ticks.
    void stopClock();

    /// The main window that panel 1 hides and shows and the hand-in unloads.
    void setMainWindow(frmMain *main);

    /// A look at the candidate's files before the hand-in's confirmations: true to go on to them, false to go back
    /// to the exam. interrupt ends a check that is waiting for the candidate (the time is up meanwhile).
    using HandInCheck = std::function<bool()>;
    void setHandInCheck(HandInCheck check, std::function<void()> interrupt);
    /// Runs first in every hand-in, before the clock stops and the desk closes: timeUp says whether the time ran
    /// out. It returns false to stop a hand-in the candidate started (the exam goes on); a hand-in at time up goes
    /// on whatever it returns.
    void setBeforeHandIn(std::function<bool(bool timeUp)> before);

    /// Text shown when the results cannot be shown because no results window is part of this program.
    static QString resultsUnavailableText();

    PanelBar *StatusBar = nullptr;
    QLabel *richTxtTime = nullptr;
    QTimer *tmrTest = nullptr;

    /// The warning window while it is open.
    FrmAlert *alert() const;
    bool handingIn() const { return m_bar.handingIn(); }

  Q_SIGNALS:
    /// The hand-in graded the paper: the results are to be shown. Without a receiver the bar says that it cannot.
    void graded();

  public Q_SLOTS:
    void Form_Load();
    /// One second of the countdown.
    void tmrTest_Timer();
    void StatusBar_PanelClick(int index);
    /// The hand-in: stops the clock, closes the warning and the desk, then asks for the score.
    void HandIn();
    /// The main window was hidden by its close box.
    void mainWindowHidden();

  private Q_SLOTS:
    /// The clock reached zero: once every open box has been closed, "考试时间已到!" and the hand-in, once.
    void timeUp();

  private:
    bool m_handInRunning = false;
    bool m_checking = false;
    bool m_timeUpHandIn = false;
    HandInService m_handIn;
    HandInCheck m_handInCheck;
    std::function<void()> m_interruptCheck;
    std::function<bool(bool)> m_beforeHandIn;
    ExamBar m_bar;
    QPointer<frmMain> m_main;
    QPointer<FrmAlert> m_alert;
};

} // namespace zelt::desk::ui

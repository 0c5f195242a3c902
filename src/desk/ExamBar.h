#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace zelt::startup
{
struct ExamState;
} // namespace zelt::startup

namespace zelt::desk
{

/// What one tick of the exam bar asks its window to do.
enum class TickOutcome {
    Counting, ///< show the new time text
    Warning,  ///< show the new time text and open the five-minute warning
    TimeUp,   ///< show the new time text, stop the timer, announce the end and hand in
    Idle,     ///< nothing: the time is up already or the hand-in has begun
};

/// One tick: the outcome and the time text to show (nothing when the clock could not be read).
struct TickResult {
    TickOutcome outcome = TickOutcome::Idle;
    std::optional<QString> timeText;
};

/// What a click on a panel of the exam bar asks its window to do.
enum class PanelAction {
    None,     ///< nothing (panels 2 and 3, a cancelled confirmation, hide/show during the hand-in)
    HideMain, ///< hide the main window; the panel then reads "显示窗口"
    ShowMain, ///< show the main window; the panel then reads "隐藏窗口"
    HandIn,   ///< both confirmations were accepted: hand in
};

/// The rules of the floating exam bar, without widgets: the countdown, the warning, time-up, the panels and the
/// hand-in flag. One object lives as long as its bar and works on the exam state it was given: the session builds
/// it on its state and hands it to the bar window, which never sees the state itself.
class ExamBar
{
  public:
    explicit ExamBar(startup::ExamState &state) : m_state(&state) {}

    /// Text of panel 1 while the main window is shown / hidden, and of the hand-in panel.
    static QString hidePanelText() { return QStringLiteral("隐藏窗口"); }
    static QString showPanelText() { return QStringLiteral("显示窗口"); }
    static QString handInPanelText() { return QStringLiteral("交卷"); }

    /// The panels of the bar, left to right.
    enum Panel { WindowPanel = 0, CandidatePanel = 1, TimePanel = 2, HandInPanel = 3 };

    /// Text of the window panel as the main window is now: "隐藏窗口" while it is shown, "显示窗口" while hidden.
    QString windowPanelText() const { return m_mainHidden ? showPanelText() : hidePanelText(); }

    /// Seconds left at which the five-minute warning opens.
    static constexpr qint32 warningSeconds = 300;

    /// Every this many seconds the tick records the exam in progress, so a crash loses at most this much time.
    static constexpr qint32 progressSeconds = 15;

    /// Text of panel 2: ticket number, one blank, name.
    QString candidateText() const;

    /// The time text to show when the bar opens (nothing without a clock).
    std::optional<QString> loadTime() const;

    /// One second of the countdown: counts ExamClock down and reads the time back through ClockReader. Warns when
    /// exactly warningSeconds are left; reports TimeUp once, at the first tick that leaves 0 seconds or less.
    /// After TimeUp, and once the hand-in has begun, ticks do nothing.
    TickResult tick();

    /// The caption of the bar's messages: "信息提示".
    static QString messageCaption() { return QStringLiteral("信息提示"); }
    /// What the bar announces when the time is up (a box with OK only).
    static QString timeUpText() { return QStringLiteral("考试时间已到!"); }
    /// The two confirmations of the hand-in panel, in the order they are asked.
    static QString saveFirstText() { return QStringLiteral("交卷前请保存相关文件，否则没有成绩！"); }
    static QString confirmHandInText() { return QStringLiteral("确认要交卷吗？若要交卷，则考生不能再次进入！"); }

    /// Asks the candidate question with OK and Cancel; true when OK was chosen.
    using Confirm = std::function<bool(const QString &question)>;

    /// A click on a panel. The window panel hides or shows the main window, as it is now (and notes the change);
    /// the hand-in panel asks its two confirmations through confirm, stopping at the first refused; the others do
    /// nothing.
    PanelAction panelClick(int panel, const Confirm &confirm);

    /// The main window was hidden other than by the window panel (its close box).
    void mainWindowHidden() { m_mainHidden = true; }
    bool mainHidden() const { return m_mainHidden; }

    /// Marks the start of the hand-in; from then on the hide/show panel and the ticks do nothing.
    void beginHandIn() { m_handingIn = true; }
    bool handingIn() const { return m_handingIn; }

    /// A bar that opens afresh: not hiding the main window, no hand-in begun, the time not up.
    void restart()
    {
        m_handingIn = false;
        m_timeUp = false;
        m_mainHidden = false;
    }

  private:
    startup::ExamState *m_state;
    bool m_handingIn = false;
    bool m_timeUp = false;
    bool m_mainHidden = false;
};

} // namespace zelt::desk

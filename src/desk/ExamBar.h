#pragma once

#include <QString>
#include <optional>

namespace zelt
{

struct ExamState;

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
/// hand-in flag. One object lives as long as its bar and works on the exam state it was given.
class ExamBar
{
  public:
    explicit ExamBar(ExamState &state) : m_state(&state) {}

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

    /// Shows "考试时间已到!" (caption "信息提示", OK only).
    static void announceTimeUp();

    /// A click on a panel. The window panel hides or shows the main window, as it is now (and notes the change);
    /// the hand-in panel asks its two confirmations; the others do nothing.
    PanelAction panelClick(int panel);

    /// The main window was hidden other than by the window panel (its close box).
    void mainWindowHidden() { m_mainHidden = true; }
    bool mainHidden() const { return m_mainHidden; }

    /// Marks the start of the hand-in; from then on the hide/show panel and the ticks do nothing.
    void beginHandIn() { m_handingIn = true; }
    bool handingIn() const { return m_handingIn; }

    /// The exam state this bar works on.
    ExamState &state() const { return *m_state; }

  private:
    ExamState *m_state;
    bool m_handingIn = false;
    bool m_timeUp = false;
    bool m_mainHidden = false;
};

} // namespace zelt

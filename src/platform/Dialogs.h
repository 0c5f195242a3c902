#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace zelt::platform
{

/// Message boxes and the one-line input box, behind one interface so that every flow can run headless.
class Dialogs
{
  public:
    enum class Buttons { Ok, OkCancel, YesNo, RetryCancel, YesNoCancel };
    enum class Icon { None, Information, Warning, Exclamation, Critical, Question };
    enum class Answer { Ok, Cancel, Yes, No, Retry };

    virtual ~Dialogs() = default;

    /// A modal message box; returns the button the user pressed (closing the box counts as Cancel or No).
    virtual Answer message(const QString &text, const QString &caption, Buttons buttons, Icon icon) = 0;

    /// A modal one-line input box; returns the typed text, or nothing when the user cancelled.
    virtual std::optional<QString> input(const QString &prompt, const QString &caption, const QString &defaultText) = 0;

    /// Boxes open now (each modal box runs until it is answered, so one can be open inside another's handler).
    int openBoxes() const { return m_open; }

    /// Closes every open box the way its close box would (see closeAnswer(); an input box is cancelled). Until
    /// endInterruption(), a box asked for meanwhile is answered so at once without being shown, so the handlers
    /// that asked unwind quickly; they can tell by interrupted() that the program, not the user, answered.
    void interruptOpenBoxes();
    bool interrupted() const { return m_interrupted; }
    void endInterruption() { m_interrupted = false; }

    /// The answer of a box closed without pressing a button: Cancel, No for Yes/No, OK for a box with OK only.
    static Answer closeAnswer(Buttons buttons);

  protected:
    /// Counts a box as open while it lives; implementations hold one around each box.
    class OpenBox
    {
      public:
        explicit OpenBox(Dialogs &d) : m_d(d) { ++m_d.m_open; }
        ~OpenBox() { --m_d.m_open; }
        OpenBox(const OpenBox &) = delete;
        OpenBox &operator=(const OpenBox &) = delete;

      private:
        Dialogs &m_d;
    };

    /// Closes the boxes that are on screen now (interruptOpenBoxes() has marked the interruption already).
    virtual void closeOpenBoxes() {}

  private:
    int m_open = 0;
    bool m_interrupted = false;
};

/// The dialogs the program uses now, as each program installs them at its start: the windows program its Qt
/// dialogs, the command-line tool NonInteractiveDialogs answering with the first button, tests ScriptedDialogs.
/// Until one is installed (and after setDialogs(nullptr) or resetProcessState()), no box can be shown or scripted:
/// each is answered as if closed without a choice and written to the log as a warning, so that a program that
/// forgot to install its dialogs neither blocks nor passes unnoticed.
Dialogs &dialogs();
void setDialogs(std::shared_ptr<Dialogs> d);

/// Answers every box at once without showing it, for programs without windows. report, when given, is told each
/// box in one line (kind, caption, text).
class NonInteractiveDialogs : public Dialogs
{
  public:
    enum class Answering {
        FirstButton, ///< a message box gets its first button (OK, Yes, Retry); an input box is cancelled
        CloseBox,    ///< every box gets the answer of its close box (closeAnswer()); an input box is cancelled
    };

    explicit NonInteractiveDialogs(Answering answering, std::function<void(const QString &line)> report = {});

    Answer message(const QString &text, const QString &caption, Buttons buttons, Icon icon) override;
    std::optional<QString> input(const QString &prompt, const QString &caption, const QString &defaultText) override;

  private:
    Answering m_answering;
    std::function<void(const QString &line)> m_report;
};

/// Answers from queues and records every text it was shown. Used by tests (strict) and benchmarks (lenient).
class ScriptedDialogs : public Dialogs
{
  public:
    struct Shown {
        QString kind; ///< "message" or "input"
        QString text; ///< message text or prompt
        QString caption;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        QString defaultText;
    };

    Answer message(const QString &text, const QString &caption, Buttons buttons, Icon icon) override;
    std::optional<QString> input(const QString &prompt, const QString &caption, const QString &defaultText) override;

    void queueAnswer(Answer a) { answers.push_back(a); }
    void queueInput(std::optional<QString> text) { inputs.push_back(std::move(text)); }

    std::deque<Answer> answers;
    std::deque<std::optional<QString>> inputs;
    QList<Shown> shown;

    /// Lenient (the default): a box without a queued answer gets its default (the first button; an input box is
    /// cancelled). Strict: such a box is also recorded in unanswered and handed to onUnanswered, where a test
    /// fails; the default answer is given all the same.
    bool strict = false;
    std::function<void(const Shown &box)> onUnanswered;
    QList<Shown> unanswered;

    /// Runs while a box is open, before it is answered: what happens meanwhile (a tick of the exam clock, say).
    std::function<void(const Shown &box)> whileShown;

  private:
    void noAnswerFor(const Shown &box);
};

} // namespace zelt::platform

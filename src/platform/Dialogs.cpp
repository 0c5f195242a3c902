/*
 * Holds the process-wide Dialogs and two headless implementations of it. The current object lives
 * in a function-local shared pointer. It starts as, and falls back to, a NonInteractiveDialogs
 * that answers every box as if closed and logs it. setDialogs swaps that object, and the
 * ProcessStore entry puts the fallback back. ScriptedDialogs records each box and runs whileShown
 * while the box counts as open, then answers from its queues. An interruption that happens before
 * or during whileShown takes precedence over any queued answer.
 */
#include "platform/Dialogs.h"

#include "platform/ProcessState.h"

namespace zelt::platform
{

namespace
{
// What answers when no program installed its dialogs: nobody can be asked, so nothing is agreed to, and the box
// is logged.
std::shared_ptr<Dialogs> uninstalled()
{
    // CloseBox means that a Yes/No box gets No and an OK/Cancel box gets Cancel, so nothing is
    // agreed to.
    return std::make_shared<NonInteractiveDialogs>(NonInteractiveDialogs::Answering::CloseBox, [](const QString &line) {
        qWarning("zelt: no dialogs installed; answered as closed: %s", qUtf8Printable(line));
    });
}

std::shared_ptr<Dialogs> &current()
{
    // Created on first use, so calling dialogs() before any setDialogs still finds the logging
    // fallback.
    static std::shared_ptr<Dialogs> d = uninstalled();
    return d;
}

// The leftmost button of each set, as listed in the Buttons enum.
Dialogs::Answer firstButton(Dialogs::Buttons b)
{
    switch (b) {
    case Dialogs::Buttons::Ok:
    case Dialogs::Buttons::OkCancel:
        return Dialogs::Answer::Ok;
    case Dialogs::Buttons::YesNo:
    case Dialogs::Buttons::YesNoCancel:
        return Dialogs::Answer::Yes;
    case Dialogs::Buttons::RetryCancel:
        return Dialogs::Answer::Retry;
    }
    return Dialogs::Answer::Ok;
}
} // namespace

Dialogs &dialogs()
{
    return *current();
}

void setDialogs(std::shared_ptr<Dialogs> d)
{
    current() = d ? std::move(d) : uninstalled();
}

namespace
{
// The entry's action passes null, which installs the logging fallback again.
const ProcessStore installedDialogs([] { setDialogs(nullptr); });
} // namespace

NonInteractiveDialogs::NonInteractiveDialogs(Answering answering, std::function<void(const QString &line)> report)
    : m_answering(answering), m_report(std::move(report))
{
}

Dialogs::Answer NonInteractiveDialogs::message(const QString &text, const QString &caption, Buttons buttons, Icon)
{
    if (m_report) {
        m_report(QStringLiteral("message [") + caption + QStringLiteral("] ") + text);
    }
    // Even in FirstButton mode an interruption forces the close answer, so an interrupted flow is
    // never agreed to.
    return m_answering == Answering::FirstButton && !interrupted() ? firstButton(buttons) : closeAnswer(buttons);
}

std::optional<QString> NonInteractiveDialogs::input(const QString &prompt, const QString &caption, const QString &)
{
    if (m_report) {
        m_report(QStringLiteral("input [") + caption + QStringLiteral("] ") + prompt);
    }
    // An input box is always cancelled here, and the default text is ignored.
    return std::nullopt;
}

void ScriptedDialogs::noAnswerFor(const Shown &box)
{
    // Lenient mode records nothing extra; the caller still returns the default answer.
    if (!strict) {
        return;
    }
    unanswered.append(box);
    if (onUnanswered) {
        onUnanswered(box);
    }
}

void Dialogs::interruptOpenBoxes()
{
    // The flag is set before the boxes are closed, so any box that a closing handler asks for is
    // answered at once.
    m_interrupted = true;
    closeOpenBoxes();
}

Dialogs::Answer Dialogs::closeAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::OkCancel:
    case Buttons::RetryCancel:
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    }
    return Answer::Cancel;
}

Dialogs::Answer ScriptedDialogs::message(const QString &text, const QString &caption, Buttons buttons, Icon icon)
{
    // A box asked for during an interruption is not recorded in shown.
    if (interrupted()) {
        return closeAnswer(buttons);
    }
    shown.append({QStringLiteral("message"), text, caption, buttons, icon, QString()});
    if (whileShown) {
        // whileShown runs while openBoxes() counts this box, so an interruptOpenBoxes() called
        // from it is caught by the check just after.
        const OpenBox open(*this);
        whileShown(shown.constLast());
    }
    if (interrupted()) {
        return closeAnswer(buttons);
    }
    if (answers.empty()) {
        noAnswerFor(shown.constLast());
        return firstButton(buttons);
    }
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::input(const QString &prompt, const QString &caption, const QString &defaultText)
{
    if (interrupted()) {
        return std::nullopt;
    }
    shown.append({QStringLiteral("input"), prompt, caption, Buttons::OkCancel, Icon::None, defaultText});
    if (whileShown) {
        const OpenBox open(*this);
        whileShown(shown.constLast());
    }
    if (interrupted()) {
        return std::nullopt;
    }
    if (inputs.empty()) {
        noAnswerFor(shown.constLast());
        return std::nullopt;
    }
    // A queued nullopt stands for a cancelled box; it is consumed like any other input.
    const bool answered = inputs.front().has_value();
    const QString text = answered ? *inputs.front() : QString();
    inputs.pop_front();
    if (!answered) {
        return std::nullopt;
    }
    return text;
}

} // namespace zelt::platform

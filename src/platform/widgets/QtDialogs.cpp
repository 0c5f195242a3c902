#include "platform/widgets/QtDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace zelt
{

namespace
{

// The window a box belongs to: the active one, unless that is a small tool window such as the exam bar (a box
// centred on it would sit at the edge of the screen).
QWidget *owner()
{
    QWidget *active = QApplication::activeWindow();
    return active && active->windowType() == Qt::Tool ? nullptr : active;
}

// A box opened while one of our windows stays on top must not open behind it.
void keepAboveStayOnTopWindows(QWidget *box)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows) {
        if (w != box && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            return;
        }
    }
}

} // namespace

void QtDialogs::closeOpenBoxes()
{
    for (const QPointer<QDialog> &box : std::as_const(m_boxes)) {
        if (box) {
            box->reject();
        }
    }
}

Dialogs::Answer QtDialogs::message(const QString &text, const QString &caption, Buttons buttons, Icon icon)
{
    if (interrupted()) {
        return closeAnswer(buttons);
    }
    QMessageBox box(owner());
    keepAboveStayOnTopWindows(&box);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::None:
        break;
    }
    QMessageBox::StandardButtons set;
    QMessageBox::StandardButton escape = QMessageBox::Cancel;
    switch (buttons) {
    case Buttons::Ok:
        set = QMessageBox::Ok;
        escape = QMessageBox::Ok;
        break;
    case Buttons::OkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Buttons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        escape = QMessageBox::No;
        break;
    case Buttons::RetryCancel:
        set = QMessageBox::Retry | QMessageBox::Cancel;
        break;
    case Buttons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    box.setStandardButtons(set);
    box.setEscapeButton(escape);
    m_boxes.append(QPointer<QDialog>(&box));
    int result = 0;
    {
        const OpenBox open(*this);
        result = box.exec();
    }
    m_boxes.removeAll(QPointer<QDialog>(&box));
    if (interrupted()) {
        return closeAnswer(buttons);
    }
    switch (result) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Retry:
        return Answer::Retry;
    default:
        return buttons == Buttons::YesNo ? Answer::No : (buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel);
    }
}

std::optional<QString> QtDialogs::input(const QString &prompt, const QString &caption, const QString &defaultText)
{
    if (interrupted()) {
        return std::nullopt;
    }
    QInputDialog box(owner());
    keepAboveStayOnTopWindows(&box);
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextEchoMode(QLineEdit::Normal);
    box.setTextValue(defaultText);
    m_boxes.append(QPointer<QDialog>(&box));
    int result = 0;
    {
        const OpenBox open(*this);
        result = box.exec();
    }
    m_boxes.removeAll(QPointer<QDialog>(&box));
    if (result != QDialog::Accepted || interrupted()) {
        return std::nullopt;
    }
    return box.textValue();
}

} // namespace zelt

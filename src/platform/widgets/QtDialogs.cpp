#include "platform/widgets/QtDialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

#include <QInputDialog>
#include <QMessageBox>
#include <algorithm>

namespace zelt::platform::ui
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

// A box has a title and a close button, no minimise or maximise button, and is wide enough that the window
// manager does not cut its caption short.
void shapeBox(QDialog *box, const QString &caption)
{
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box->setWindowTitle(caption);
    keepAboveStayOnTopWindows(box);
}

int captionWidth(const QWidget *box, const QString &caption)
{
    // The caption, the title bar's icon and buttons, and some room.
    return box->fontMetrics().horizontalAdvance(caption) + 160;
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
    shapeBox(&box, caption);
    box.setText(text);
    // Wide enough that the window manager shows the whole caption: a spacer across the box's grid.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        grid->addItem(new QSpacerItem(captionWidth(&box, caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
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
    shapeBox(&box, caption);
    box.setSizeGripEnabled(false);
    box.setLabelText(prompt);
    box.setTextEchoMode(QLineEdit::Normal);
    box.setTextValue(defaultText);
    // A fixed size, wide enough for the caption: window managers then draw no resize handle under the buttons
    // and offer no maximise.
    static_cast<void>(box.sizeHint()); // lays the box out now rather than when it is shown
    if (QLayout *layout = box.layout()) {
        layout->addItem(
            new QSpacerItem(std::max(captionWidth(&box, caption), 320), 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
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

} // namespace zelt::platform::ui

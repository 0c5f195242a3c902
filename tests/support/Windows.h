#pragma once

// For the tests of windows only: they link the window libraries.

#include "desk/widgets/FrmEditor.h"
#include "desk/widgets/frmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

namespace testsupport
{

/// Runs the deletions posted so far and the events they cause.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

/// The child of w named name, of type T; nullptr when there is no window w, and (with a warning naming it) when
/// the window has no such child.
template <typename T> T *child(QWidget *w, const char *name)
{
    if (!w) {
        return nullptr;
    }
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c) {
        qWarning("no child %s", name);
    }
    return c;
}

/// The text a control of w named name shows: a label's or text box's text, a button's caption, a group's title;
/// "(no control name)" when w has no such control (or there is no window w).
inline QString controlText(QWidget *w, const char *name)
{
    const QString n = QLatin1String(name);
    if (!w) {
        return QStringLiteral("(no control %1)").arg(n);
    }
    if (auto *l = w->findChild<QLabel *>(n)) {
        return l->text();
    }
    if (auto *t = w->findChild<QTextEdit *>(n)) {
        return t->toPlainText();
    }
    if (auto *b = w->findChild<QAbstractButton *>(n)) {
        return b->text();
    }
    if (auto *g = w->findChild<QGroupBox *>(n)) {
        return g->title();
    }
    return QStringLiteral("(no control %1)").arg(n);
}

/// The top-level windows of type W that are shown.
template <typename W> QList<W *> shownWindows()
{
    QList<W *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *hit = qobject_cast<W *>(w); hit && hit->isVisible()) {
            found << hit;
        }
    }
    return found;
}

/// The one shown top-level window of type W; nullptr when there is none or more than one (the test fails on it).
template <typename W> W *shownWindow()
{
    const QList<W *> found = shownWindows<W>();
    return found.size() == 1 ? found.first() : nullptr;
}

/// Deletes every top-level window of type W (all of them by default), shown or not, then runs the deletions posted.
template <typename W = QWidget> void deleteWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<W *>(w)) {
            windows << w;
        }
    }
    for (const QPointer<QWidget> &w : windows) {
        if (w) { // not deleted with another window
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            delete w.data();
        }
    }
    flushDeletes();
}

/// Takes down every top-level window at the end of a test without a question: the exam desk unloads, the editor
/// closes dropping unsaved changes, any other window closes. Then runs the deletions this causes.
inline void closeAllWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        windows << w;
    }
    for (const QPointer<QWidget> &w : windows) {
        if (!w) {
            continue; // taken down with another window
        }
        if (auto *editor = qobject_cast<zelt::ui::FrmEditor *>(w.data())) {
            editor->closeQuietly();
        } else if (auto *desk = qobject_cast<zelt::ui::frmMain *>(w.data())) {
            desk->unload();
        } else {
            w->close();
        }
    }
    flushDeletes();
}

} // namespace testsupport

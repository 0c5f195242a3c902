#pragma once

// For the tests of windows only: they link the window libraries.

#include "TestEnv.h"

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
#include <QtTest>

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

/// How a window test takes down the windows it leaves.
enum class Takedown {
    Close,       ///< the desk unloads, the editor closes dropping unsaved changes, any other window closes
    Delete,      ///< the desk unloads, every other window is deleted without closing (a close would start a flow)
    EditorsOnly, ///< only the editors close, quietly: the test owns its other windows
};

/// Takes down the top-level windows as how says, without a question, then runs the deletions this causes.
inline void takeDownWindows(Takedown how)
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        windows << w;
    }
    for (const QPointer<QWidget> &w : windows) {
        if (!w) {
            continue; // taken down with another window
        }
        auto *editor = qobject_cast<zelt::desk::ui::FrmEditor *>(w.data());
        if (editor && how != Takedown::Delete) {
            editor->closeQuietly();
        } else if (how == Takedown::EditorsOnly) {
            continue;
        } else if (auto *desk = qobject_cast<zelt::desk::ui::frmMain *>(w.data())) {
            desk->unload();
        } else if (how == Takedown::Close) {
            w->close();
        } else {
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
    takeDownWindows(Takedown::Close);
}

/// The cleanup of a window test under a TestEnv, whose dialogs are strict (a box nobody queued an answer for fails
/// the test as it opens): an answer or input queued for a box that never came fails the test too, and the windows
/// are taken down whatever happened, so that the next test starts without them.
inline void endWindowTest(const TestEnv &env, Takedown how = Takedown::Close)
{
    const bool answersLeft = env.answersLeft();
    takeDownWindows(how);
    QVERIFY2(!answersLeft, "an answer queued for a box that never came");
}

} // namespace testsupport

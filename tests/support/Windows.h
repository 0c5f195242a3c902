#pragma once

// For the tests of windows only: they link the window libraries.

#include "desk/widgets/FrmEditor.h"
#include "desk/widgets/frmMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace testsupport
{

/// Runs the deletions posted so far and the events they cause.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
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

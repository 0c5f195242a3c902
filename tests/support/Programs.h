#pragma once

#include "platform/Sandbox.h"

#include <QStandardPaths>
#include <QString>

namespace testsupport
{

/// Why the candidate's programs cannot be compiled and run in isolation here ("" when they can): the tests of
/// compiling and running skip with this reason (scripts/setup.sh installs gcc and bubblewrap).
inline QString whyProgramsCannotRun()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty()) {
        return QStringLiteral("gcc is not installed (scripts/setup.sh installs it)");
    }
    if (zelt::sandbox::available() != zelt::sandbox::Isolation::Namespaces) {
        return QStringLiteral("bubblewrap cannot isolate programs here");
    }
    return QString();
}

} // namespace testsupport

/// Skips the test when programs cannot be compiled and run here.
#define SKIP_UNLESS_PROGRAMS_RUN()                                                                                     \
    do {                                                                                                               \
        if (const QString why_ = testsupport::whyProgramsCannotRun(); !why_.isEmpty()) {                               \
            QSKIP(qPrintable(why_));                                                                                   \
        }                                                                                                              \
    } while (false)

#pragma once

#include <QByteArray>
#include <QString>
#include <QtTest>

// Tests that depend on the machine (bubblewrap's namespaces, a C compiler, the right to mount a small disk, DOSBox,
// Chromium, the built bank) skip where it lacks what they need. A skip is easily overlooked, so the test script
// (scripts/test.sh, which CI runs) sets ZELT_REQUIRE_ALL=1: then such a test fails instead of skipping. A developer's
// plain ctest still skips.
namespace testsupport
{

/// True when every machine-dependent test must run (ZELT_REQUIRE_ALL=1).
inline bool allRequired()
{
    return qgetenv("ZELT_REQUIRE_ALL") == "1";
}

inline QString reasonText(const char *reason)
{
    return QString::fromUtf8(reason);
}

inline QString reasonText(const QString &reason)
{
    return reason;
}

} // namespace testsupport

/// Unless condition holds, skips the running test with reason, or fails it with reason when every
/// machine-dependent test must run (ZELT_REQUIRE_ALL=1). Every skip for what a machine may lack goes through here.
#define REQUIRE_OR_SKIP(condition, reason)                                                                             \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            const QString why_ = testsupport::reasonText(reason);                                                      \
            if (testsupport::allRequired()) {                                                                          \
                QFAIL(                                                                                                 \
                    qPrintable(QStringLiteral("ZELT_REQUIRE_ALL=1, but this machine cannot run the test: ") + why_));  \
            }                                                                                                          \
            QSKIP(qPrintable(why_));                                                                                   \
        }                                                                                                              \
    } while (false)

/// Unless condition holds, skips the running test with reason, also under ZELT_REQUIRE_ALL=1: for tests that need
/// to run as root, or as anyone but root, which no one machine is for both kinds.
#define SKIP_UNLESS_USER(condition, reason)                                                                            \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            QSKIP(reason);                                                                                             \
        }                                                                                                              \
    } while (false)

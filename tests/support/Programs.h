#pragma once

#include "Require.h"

#include "platform/Sandbox.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QString>

#include <optional>

namespace testsupport
{

/// Why the candidate's programs cannot be compiled and run in isolation here ("" when they can): the tests of
/// compiling and running skip with this reason (scripts/setup.sh installs gcc and bubblewrap).
inline QString whyProgramsCannotRun()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty()) {
        return QStringLiteral("gcc is not installed (scripts/setup.sh installs it)");
    }
    if (zelt::platform::sandbox::available() != zelt::platform::sandbox::Isolation::Namespaces) {
        return QStringLiteral("bubblewrap cannot isolate programs here");
    }
    return QString();
}

/// A fill-in program that compiles and runs: it prints the sum of the digits of 3908172 ("Sum of digits: 30"), with
/// CRLF line ends as Turbo C saves it. `loop` stands on the first marked line (the reference reads
/// "    while (n > 0)"); with `markedStep` the line that drops the last digit is marked too and reads as given (the
/// reference reads "        n = n / 10;").
inline QByteArray digitSumProgram(const QByteArray &loop, const std::optional<QByteArray> &markedStep = std::nullopt)
{
    const QByteArray marker = "/**********found**********/\r\n";
    return "#include <stdio.h>\r\n"
           "int fun(long n)\r\n"
           "{\r\n"
           "    int s = 0;\r\n" +
           marker + loop +
           "\r\n"
           "    {\r\n"
           "        s = s + n % 10;\r\n" +
           (markedStep ? marker + *markedStep : QByteArray("        n = n / 10;")) +
           "\r\n"
           "    }\r\n"
           "    return s;\r\n"
           "}\r\n"
           "int main(void)\r\n"
           "{\r\n"
           "    printf(\"Sum of digits: %d\\n\", fun(3908172L));\r\n"
           "    return 0;\r\n"
           "}\r\n";
}

} // namespace testsupport

/// Skips the test when programs cannot be compiled and run here (fails it under ZELT_REQUIRE_ALL=1: Require.h).
#define SKIP_UNLESS_PROGRAMS_RUN()                                                                                     \
    do {                                                                                                               \
        const QString whyNot_ = testsupport::whyProgramsCannotRun();                                                   \
        REQUIRE_OR_SKIP(whyNot_.isEmpty(), whyNot_);                                                                   \
    } while (false)

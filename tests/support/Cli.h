#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

/// What one run of zelt-cli gave.
struct CliRun {
    int exitCode = -1; ///< -1 when it crashed or did not finish
    QString out;       ///< standard output, from UTF-8
    QString err;       ///< standard error, from UTF-8
};

/// Runs the built zelt-cli with args. extra variables are added to the child's environment only; workingDir
/// is its current folder when given. A run that takes longer than timeoutMs is killed.
CliRun runCli(const QStringList &args, const QProcessEnvironment &extra = {}, const QString &workingDir = {},
              int timeoutMs = 60000);

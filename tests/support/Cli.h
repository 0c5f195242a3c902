#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

/// What one run of a program (zelt-cli or another) gave.
struct CliRun {
    int exitCode = -1; ///< -1 when it crashed or did not finish
    QString out;       ///< standard output, from UTF-8
    QString err;       ///< standard error, from UTF-8
};

/// Runs the built zelt-cli with args. extra variables are added to the child's environment only; workingDir
/// is its current folder when given. A run that takes longer than timeoutMs is killed.
CliRun runCli(const QStringList &args, const QProcessEnvironment &extra = {}, const QString &workingDir = {},
              int timeoutMs = 60000);

/// Runs program with args in exactly the environment env (nothing of this process's added); workingDir as above.
/// A run that takes longer than timeoutMs is killed and gives the default CliRun.
CliRun runProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                  const QString &workingDir = {}, int timeoutMs = 60000);

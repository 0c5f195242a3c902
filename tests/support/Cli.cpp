/*
 * Starts a program as a child process and gathers its exit code and its standard output and error,
 * decoded from UTF-8. runCli lays the caller's extra variables over this process's environment and
 * hands the built zelt-cli path to runProgram.
 */
#include "Cli.h"

#include <QProcess>

CliRun runProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                  const QString &workingDir, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingDir.isEmpty()) {
        p.setWorkingDirectory(workingDir);
    }
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        // A run past the timeout is killed and waited for again, so the child has ended before the
        // default CliRun (exit code -1, empty texts) is returned.
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

CliRun runCli(const QStringList &args, const QProcessEnvironment &extra, const QString &workingDir, int timeoutMs)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // A variable in extra replaces one of the same name from the system environment.
    e.insert(extra);
    return runProgram(QStringLiteral(ZELT_CLI_PATH), args, e, workingDir, timeoutMs);
}

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The files around a program run: reading what a program or a candidate left (safely), writing a run's sources, the
// lines of a reference answer. Shared by compile-and-run, the question files and the rerun's verdicts.
namespace zelt::grading::runner::detail
{

/// The name a path ends with; bank paths may separate with "\".
QString baseName(const QString &path);

/// Writes bytes to path, replacing it; false when that failed.
bool writeFile(const QString &path, const QByteArray &bytes);

/// The bytes of a regular file inside within (links followed only to files inside it); empty when there is no
/// such file or it cannot be read: a program or a candidate may leave a FIFO, a device link or a huge file where a
/// result is expected.
QByteArray readFile(const QString &path, const QString &within);

/// The lines of a program (GBK), without their ends.
QStringList referenceProgramLines(const QString &path);

} // namespace zelt::grading::runner::detail

#include "grading/ProgramFiles.h"

#include "platform/Gbk.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace zelt::grading::runner::detail
{

namespace
{

// The bytes of a regular file inside within (links followed only to files inside it), or nothing: a program or a
// candidate may leave a FIFO, a device link or a huge file where a result is expected.
std::optional<QByteArray> readInside(const QString &path, const QString &within)
{
    try {
        return platform::readRegularFile(path, platform::maxReadBytes, within);
    } catch (const platform::ReadFailure &) {
        return std::nullopt;
    }
}

} // namespace

QString baseName(const QString &path)
{
    const qsizetype at = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(at + 1);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path, const QString &within)
{
    return readInside(path, within).value_or(QByteArray());
}

QStringList referenceProgramLines(const QString &path)
{
    QStringList lines = platform::gbk::decode(readFile(path, QFileInfo(path).absolutePath())).split(QLatin1Char('\n'));
    for (QString &l : lines) {
        if (l.endsWith(QLatin1Char('\r'))) {
            l.chop(1);
        }
    }
    return lines;
}

} // namespace zelt::grading::runner::detail

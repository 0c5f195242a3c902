#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt::platform
{

namespace
{

[[noreturn]] void fail(ReadProblem problem, const QString &hostPath)
{
    throw ReadFailure(problem, describe(problem) + QStringLiteral(": ") + hostPath);
}

[[noreturn]] void failFromErrno(int error, const QString &hostPath)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        fail(ReadProblem::Missing, hostPath);
    case EACCES:
    case EPERM:
        fail(ReadProblem::Denied, hostPath);
    case ELOOP:
        fail(ReadProblem::LinkOutside, hostPath);
    default:
        fail(ReadProblem::ReadError, hostPath);
    }
}

QByteArray realPath(const QByteArray &path)
{
    char *real = ::realpath(path.constData(), nullptr);
    if (!real) {
        return QByteArray();
    }
    QByteArray out(real);
    std::free(real);
    return out;
}

class Fd
{
  public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

// True when path names an entry of folder itself (folder + "/" + a name without "/", not "." or ".."), both
// written the same way.
bool isDirectChild(const QString &path, const QString &folder)
{
    QString base = folder;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    if (!path.startsWith(base + QLatin1Char('/'))) {
        return false;
    }
    const QStringView name = QStringView(path).mid(base.size() + 1);
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

} // namespace

QString describe(ReadProblem problem)
{
    switch (problem) {
    case ReadProblem::Missing:
        return QStringLiteral("missing");
    case ReadProblem::NotRegular:
        return QStringLiteral("not a regular file");
    case ReadProblem::TooLarge:
        return QStringLiteral("larger than %1 bytes").arg(maxReadBytes);
    case ReadProblem::Denied:
        return QStringLiteral("permission denied");
    case ReadProblem::LinkOutside:
        return QStringLiteral("a link that leads out of its folder");
    case ReadProblem::ReadError:
        return QStringLiteral("read error");
    }
    return QString();
}

QByteArray readRegularFile(const QString &hostPath, qint64 maxBytes, const QString &within)
{
    QByteArray name = QFile::encodeName(hostPath);
    struct stat st {
    };
    if (::lstat(name.constData(), &st) != 0) {
        failFromErrno(errno, hostPath);
    }
    // A regular file (not a link) named directly inside within lies inside it, whatever links lead to within
    // itself: its real location need not be worked out, and it is opened without following a link below.
    const bool directChild = !within.isEmpty() && S_ISREG(st.st_mode) && isDirectChild(hostPath, within);
    if (!within.isEmpty() && !directChild) {
        const QByteArray root = realPath(QFile::encodeName(within));
        const QByteArray real = realPath(name);
        if (real.isEmpty()) {
            fail(S_ISLNK(st.st_mode) ? ReadProblem::NotRegular : ReadProblem::Missing, hostPath);
        }
        if (root.isEmpty() || !(real.startsWith(root + '/') || (root == "/" && real.startsWith('/')))) {
            fail(ReadProblem::LinkOutside, hostPath);
        }
        name = real; // opened below without following any further link
    }
    // Looked at before opening: opening a FIFO or a device could block or have effects of its own.
    if (!directChild && ::stat(name.constData(), &st) != 0) {
        fail(errno == ENOENT ? ReadProblem::NotRegular : ReadProblem::ReadError, hostPath);
    }
    if (!S_ISREG(st.st_mode)) {
        fail(ReadProblem::NotRegular, hostPath);
    }
    if (st.st_size > maxBytes) {
        fail(ReadProblem::TooLarge, hostPath);
    }
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (within.isEmpty() ? 0 : O_NOFOLLOW);
    const Fd fd(::open(name.constData(), flags));
    if (fd.get() < 0) {
        failFromErrno(errno, hostPath);
    }
    // The file may have been swapped or may grow between the look and the read: check again, read at most one
    // byte past the limit.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(ReadProblem::NotRegular, hostPath);
    }
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(qMin<qint64>(st.st_size, maxBytes) + 1));
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes) {
                fail(ReadProblem::TooLarge, hostPath);
            }
            bytes.resize(qMin<qsizetype>(bytes.size() * 2, static_cast<qsizetype>(maxBytes) + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + used, static_cast<size_t>(bytes.size() - used));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failFromErrno(errno, hostPath);
        }
        if (n == 0) {
            break;
        }
        used += n;
    }
    if (used > maxBytes) {
        fail(ReadProblem::TooLarge, hostPath);
    }
    bytes.resize(used);
    return bytes;
}

} // namespace zelt::platform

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

QStringView withoutTrailingSlashes(const QString &folder)
{
    QStringView base = folder;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base;
}

thread_local FolderReads *activeReads = nullptr;

// True when path names an entry of folder itself (folder + "/" + a name without "/", not "." or ".."), both
// written the same way.
bool isDirectChild(const QString &path, const QString &folder)
{
    const QStringView base = withoutTrailingSlashes(folder);
    if (path.size() <= base.size() || !path.startsWith(base) || path[base.size()] != QLatin1Char('/')) {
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

namespace
{

// Reads the open file fd, which must be a regular file of at most maxBytes.
QByteArray readOpenFile(const Fd &fd, const QString &hostPath, qint64 maxBytes)
{
    struct stat st {
    };
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(ReadProblem::NotRegular, hostPath);
    }
    if (st.st_size > maxBytes) {
        fail(ReadProblem::TooLarge, hostPath);
    }
    // A read that returns less than asked for has met the end of the file (a regular file is read in full or to
    // its end), so a file that kept its size takes one read; one that grew is read on, up to one byte past the
    // limit.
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
        const size_t wanted = static_cast<size_t>(bytes.size() - used);
        const ssize_t n = ::read(fd.get(), bytes.data() + used, wanted);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failFromErrno(errno, hostPath);
        }
        used += n;
        if (static_cast<size_t>(n) < wanted) {
            break;
        }
    }
    if (used > maxBytes) {
        fail(ReadProblem::TooLarge, hostPath);
    }
    bytes.resize(used);
    return bytes;
}

} // namespace

QByteArray readRegularFile(const QString &hostPath, qint64 maxBytes, const QString &within)
{
    QByteArray name = QFile::encodeName(hostPath);
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (within.isEmpty() ? 0 : O_NOFOLLOW);
    // A name directly inside within that is not a link lies inside it, whatever links lead to within itself: its
    // real location need not be worked out. It is opened at once, without following a link and without waiting
    // (a FIFO opens without blocking), and read only if the open file is a regular one. A link is looked at below.
    // Opening a device node could have effects of its own; only root can make one, and removable media are
    // mounted without device nodes, so a candidate's folder holds none that opens.
    if (!within.isEmpty() && isDirectChild(hostPath, within)) {
        const Fd fd(::open(name.constData(), flags));
        const int error = fd.get() >= 0 ? 0 : errno;
        if (error != ENOENT && error != ENOTDIR) {
            FolderReads::noteFound(within);
        }
        if (fd.get() >= 0) {
            return readOpenFile(fd, hostPath, maxBytes);
        }
        if (error == ENXIO) { // a socket
            fail(ReadProblem::NotRegular, hostPath);
        }
        if (error != ELOOP) {
            failFromErrno(error, hostPath);
        }
    }
    struct stat st {
    };
    if (::lstat(name.constData(), &st) != 0) {
        failFromErrno(errno, hostPath);
    }
    if (!within.isEmpty()) {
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
    if (::stat(name.constData(), &st) != 0) {
        fail(errno == ENOENT ? ReadProblem::NotRegular : ReadProblem::ReadError, hostPath);
    }
    if (!S_ISREG(st.st_mode)) {
        fail(ReadProblem::NotRegular, hostPath);
    }
    if (st.st_size > maxBytes) {
        fail(ReadProblem::TooLarge, hostPath);
    }
    const Fd fd(::open(name.constData(), flags));
    if (fd.get() < 0) {
        failFromErrno(errno, hostPath);
    }
    // The file may have been swapped or may grow between the look and the read: it is looked at again.
    return readOpenFile(fd, hostPath, maxBytes);
}

FolderReads::FolderReads(const QString &hostFolder)
    : m_path(withoutTrailingSlashes(hostFolder).toString()), m_previous(activeReads)
{
    activeReads = this;
}

FolderReads::~FolderReads()
{
    activeReads = m_previous;
}

void FolderReads::noteFound(const QString &within)
{
    for (FolderReads *r = activeReads; r; r = r->m_previous) {
        if (withoutTrailingSlashes(within) == r->m_path) {
            ++r->m_found;
        }
    }
}

} // namespace zelt::platform

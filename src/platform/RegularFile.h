#pragma once

#include "platform/Failure.h"

#include <QByteArray>
#include <QString>

namespace zelt::platform
{

/// Far above any file of a question set or any file a candidate writes in an exam hour.
constexpr qint64 maxReadBytes = 8 * 1024 * 1024;

/// Why a file could not be read.
enum class ReadProblem {
    Missing,     ///< nothing of that name
    NotRegular,  ///< a folder, device, FIFO, socket, or a link to one of them or to nothing
    TooLarge,    ///< more bytes than the limit
    Denied,      ///< no permission to read it
    LinkOutside, ///< a link (on the way or at the end) that leads out of the folder the file must stay in
    ReadError,   ///< the system reported another error
};

/// A file that could not be read, and why.
class ReadFailure : public Failure
{
  public:
    ReadFailure(ReadProblem problem, const QString &description) : Failure(description), m_problem(problem) {}
    ReadProblem problem() const { return m_problem; }

  private:
    ReadProblem m_problem;
};

/// A short English phrase for a problem ("not a regular file"), for tools.
QString describe(ReadProblem problem);

/// All bytes of the regular file hostPath, at most maxBytes of them. Never reads anything but a regular file, and
/// never blocks on a device, FIFO or socket. With within (a host folder), the file's real location, all links
/// resolved, must lie inside that folder's real location. Throws ReadFailure naming hostPath.
QByteArray readRegularFile(const QString &hostPath, qint64 maxBytes = maxReadBytes, const QString &within = QString());

/// While an object of this class lives, it counts the names this thread found directly inside hostFolder when
/// reading with this folder, written the same way, as within: each file opened there, and each name there that
/// could not be opened for a reason other than its absence. One found shows that the folder is there.
class FolderReads
{
  public:
    explicit FolderReads(const QString &hostFolder);
    ~FolderReads();
    FolderReads(const FolderReads &) = delete;
    FolderReads &operator=(const FolderReads &) = delete;

    int found() const { return m_found; }

    /// Counts a name found directly inside within, for every object watching that folder.
    static void noteFound(const QString &within);

  private:
    QString m_path;
    int m_found = 0;
    FolderReads *m_previous;
};

} // namespace zelt::platform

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

/// All bytes of the regular file hostPath, at most maxBytes of them. Never opens anything but a regular file, so
/// a device, FIFO or socket never blocks the caller. With within (a host folder), the file's real location, all
/// links resolved, must lie inside that folder's real location. Throws ReadFailure naming hostPath.
QByteArray readRegularFile(const QString &hostPath, qint64 maxBytes = maxReadBytes, const QString &within = QString());

} // namespace zelt::platform

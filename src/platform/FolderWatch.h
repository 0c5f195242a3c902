#pragma once

#include "platform/FolderTree.h"
#include "platform/Sandbox.h"

#include <QString>

namespace zelt::platform::sandbox::detail
{

/// The working folder of a run as the watcher sees it: measured at every depth, every folder in it watched for
/// changes (inotify), so that a program writing too much or too many files is noticed as it does so.
class FolderWatch
{
  public:
    /// Measures folder as it is now: the program may add limits.files entries and hold limits.fileBytes in all.
    FolderWatch(const QString &folder, const Limits &limits);
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    /// The descriptor that becomes readable when something in the folder changed; -1 without inotify.
    int fd() const { return m_fd; }

    /// Reads the pending change notes and counts the entries they name as created.
    void drainEvents();

    /// True when the program created more entries than allowed (counted as they appear, which needs no walk), or
    /// the folder holds more bytes or entries than allowed at any depth, or could not be measured to the end.
    bool over();

  private:
    platform::TreeSize measure(qint64 maxEntries);

    QString m_folder;
    int m_fd;
    qint64 m_files;
    qint64 m_maxBytes;
    qint64 m_maxEntries = 0;
    qint64 m_created = 0;
};

} // namespace zelt::platform::sandbox::detail

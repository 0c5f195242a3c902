/*
 * Sets up an inotify descriptor, then walks the folder once with measureTree: that walk both fixes
 * the entry ceiling and puts a watch on every folder it reaches. drainEvents counts creations from
 * the queued events, and over() checks that count and walks the folder again, which also watches
 * folders made since, against the entry and byte ceilings. The constructor must run its walk while
 * m_maxBytes is still at its maximum, so that the byte limit cannot cut the first count short.
 */
#include "platform/FolderWatch.h"

#include <cstdio>
#include <limits>
#include <sys/inotify.h>
#include <unistd.h>

namespace zelt::platform::sandbox::detail
{

namespace
{

// Deepest folder level the watcher measures: a program nesting deeper is stopped (each level is an entry of
// the folder limit anyway).
constexpr int deepestLevel = 200;

} // namespace

FolderWatch::FolderWatch(const QString &folder, const Limits &limits)
    : m_folder(folder), m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_files(qMax(0, limits.files)),
      m_maxBytes(std::numeric_limits<qint64>::max())
{
    // Unbounded walk, so the count is whole; e.g. 40 entries now and limits.files 10 give a
    // ceiling of 50.
    m_maxEntries = measure(std::numeric_limits<qint64>::max()).entries + m_files;
    m_maxBytes = limits.fileBytes;
}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}

void FolderWatch::drainEvents()
{
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = m_fd >= 0 ? ::read(m_fd, buffer, sizeof buffer) : -1;
        if (got <= 0) {
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            if ((e->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                ++m_created;
            }
            // Events vary in length: a fixed header followed by a name of e->len bytes.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
}

bool FolderWatch::over()
{
    return m_created > m_files || !measure(m_maxEntries).complete;
}

platform::TreeSize FolderWatch::measure(qint64 maxEntries)
{
    return platform::measureTree(m_folder, maxEntries, m_maxBytes, deepestLevel, [this](int folderFd) {
        if (m_fd >= 0) {
            char path[64];
            std::snprintf(path, sizeof path, "/proc/self/fd/%d", folderFd);
            inotify_add_watch(m_fd, path, IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_ATTRIB);
        }
    });
}

} // namespace zelt::platform::sandbox::detail

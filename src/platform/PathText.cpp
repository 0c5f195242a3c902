/*
 * Pure text checks on Windows-style paths that never touch the file system.
 */
#include "platform/PathText.h"

namespace zelt::platform::paths
{

bool hasDriveLetter(const QString &p)
{
    // Only an ASCII letter counts, so any other letter before a colon is a name.
    return p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter() && p[0].unicode() < 128;
}

bool isContainedRelative(const QString &relativePath)
{
    if (relativePath.isEmpty() || hasDriveLetter(relativePath)) {
        return false;
    }
    // Not rooted, and no part between separators (either slash) that is ".." once trimmed.
    const QStringView p = relativePath;
    const auto isSeparator = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    if (isSeparator(p.front())) {
        return false;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i <= p.size(); ++i) {
        if (i == p.size() || isSeparator(p[i])) {
            // Trimming makes " .. " count as a parent step too; empty segments from "a//b" or a
            // trailing slash pass.
            if (p.sliced(start, i - start).trimmed() == QLatin1String("..")) {
                return false;
            }
            start = i + 1;
        }
    }
    return true;
}

} // namespace zelt::platform::paths

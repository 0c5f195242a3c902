#pragma once

#include <QString>

// Rules of Windows path text that need no file system.
namespace zelt::platform::paths
{

/// True when p starts with a drive letter and a colon ("C:", "d:\x").
bool hasDriveLetter(const QString &p);

/// True when a relative path stays inside its folder: not empty, no drive letter, not absolute, no "..".
bool isContainedRelative(const QString &relativePath);

} // namespace zelt::platform::paths

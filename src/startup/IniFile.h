#pragma once

#include <QString>

namespace zelt
{

/// The value of key (compared without regard to case) in section of an INI file, read at byte level from GBK,
/// cut to 749 characters, then cut before its last "/". Empty when the file, section or key is missing or the
/// value holds no "/".
QString ReadIni(const QString &section, const QString &key, const QString &file);

/// The raw value as the Windows INI reader gives it (trimmed, one pair of enclosing quotes removed), undecoded
/// and uncut; nothing when the file, section or key is missing.
bool readIniRaw(const QString &section, const QString &key, const QString &file, QByteArray *value);

} // namespace zelt

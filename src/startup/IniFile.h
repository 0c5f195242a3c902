#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelt::startup
{

/// The value of key (compared without regard to case) in section of an INI file, read at byte level from GBK,
/// cut to 749 characters, then cut before its last "/". Empty when the file, section or key is missing or the
/// value holds no "/".
QString ReadIni(const QString &section, const QString &key, const QString &file);

/// The raw value as the Windows INI reader gives it (trimmed, one pair of enclosing quotes removed), undecoded
/// and uncut; nothing when the file, section or key is missing.
std::optional<QByteArray> readIniRaw(const QString &section, const QString &key, const QString &file);

/// The same lookup in the bytes of an INI file. Section and key are GBK; names are compared character by
/// character (a two-byte GBK character is one character) without regard to letter case.
std::optional<QByteArray> iniValue(const QByteArray &fileBytes, const QByteArray &section, const QByteArray &key);

} // namespace zelt::startup

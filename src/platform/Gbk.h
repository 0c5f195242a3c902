#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zelt::platform::gbk
{

/// Decodes GBK (code page 936) bytes; bytes that are not valid GBK become U+FFFD.
QString decode(const QByteArray &bytes);

/// Encodes to GBK. Characters without a GBK form become '?'.
QByteArray encode(const QString &text);

/// The GBK form of text, or nothing when some character has none.
std::optional<QByteArray> encodeExact(const QString &text);

/// True when every character of text has a GBK form.
bool canEncode(const QString &text);

} // namespace zelt::platform::gbk

#pragma once

#include <QByteArray>
#include <QString>

namespace zelt::gbk
{

/// Decodes GBK (code page 936) bytes; bytes that are not valid GBK become U+FFFD.
QString decode(const QByteArray &bytes);

/// Encodes to GBK. Characters without a GBK form become '?' and set *ok to false when ok is given.
QByteArray encode(const QString &text, bool *ok = nullptr);

/// True when every character of text has a GBK form.
bool canEncode(const QString &text);

} // namespace zelt::gbk

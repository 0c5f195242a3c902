#include "platform/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace zelt::gbk
{

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    if (!decoder.isValid()) {
        return QString::fromLatin1(bytes);
    }
    return decoder.decode(bytes);
}

QByteArray encode(const QString &text)
{
    QStringEncoder encoder("GBK");
    if (!encoder.isValid()) {
        return text.toLatin1();
    }
    return encoder.encode(text);
}

std::optional<QByteArray> encodeExact(const QString &text)
{
    QStringEncoder encoder("GBK");
    if (!encoder.isValid()) {
        return std::nullopt;
    }
    QByteArray out = encoder.encode(text);
    // The encoder writes '?' for some characters without a GBK form and does not count them all as errors.
    if (encoder.hasError() || decode(out) != text) {
        return std::nullopt;
    }
    return out;
}

bool canEncode(const QString &text)
{
    return encodeExact(text).has_value();
}

} // namespace zelt::gbk

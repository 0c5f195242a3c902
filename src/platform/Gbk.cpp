#include "platform/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace zelt::gbk
{

namespace
{
// A fresh converter for each call: ICU-backed converters do not come back clean from resetState(), so nothing
// of one text (such as a lead byte at its end) can reach the next.
QStringDecoder decoder()
{
    return QStringDecoder("GBK");
}

QStringEncoder encoder()
{
    return QStringEncoder("GBK");
}
} // namespace

QString decode(const QByteArray &bytes)
{
    QStringDecoder d = decoder();
    if (!d.isValid()) {
        return QString::fromLatin1(bytes);
    }
    return d.decode(bytes);
}

QByteArray encode(const QString &text)
{
    QStringEncoder e = encoder();
    if (!e.isValid()) {
        return text.toLatin1();
    }
    return e.encode(text);
}

std::optional<QByteArray> encodeExact(const QString &text)
{
    QStringEncoder e = encoder();
    if (!e.isValid()) {
        return std::nullopt;
    }
    QByteArray out = e.encode(text);
    // The encoder writes '?' for some characters without a GBK form and does not count them all as errors.
    if (e.hasError() || decode(out) != text) {
        return std::nullopt;
    }
    return out;
}

bool canEncode(const QString &text)
{
    return encodeExact(text).has_value();
}

} // namespace zelt::gbk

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

QByteArray encode(const QString &text, bool *ok)
{
    QStringEncoder encoder("GBK");
    if (!encoder.isValid()) {
        if (ok) {
            *ok = false;
        }
        return text.toLatin1();
    }
    QByteArray out = encoder.encode(text);
    if (ok) {
        *ok = !encoder.hasError() && decode(out) == text;
    }
    return out;
}

bool canEncode(const QString &text)
{
    bool ok = false;
    encode(text, &ok);
    return ok;
}

} // namespace zelt::gbk

#include "platform/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstddef>
#include <utility>

namespace zelt::platform::gbk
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

// A two-byte GBK character: a lead byte 0x81..0xFE and a trail byte 0x40..0xFE other than 0x7F.
constexpr bool isLead(unsigned char b)
{
    return b >= 0x81 && b <= 0xfe;
}
constexpr bool isTrail(unsigned char b)
{
    return b >= 0x40 && b <= 0xfe && b != 0x7f;
}
constexpr int trailCount = 0xfe - 0x40 + 1;
constexpr int pairIndex(unsigned char lead, unsigned char trail)
{
    return (lead - 0x81) * trailCount + (trail - 0x40);
}

// What the converter makes of every two-byte character, learnt from it in one call. Texts made only of ASCII and
// characters found here decode by looking each one up; anything else (a byte that is neither, a lead byte without
// its trail byte, a pair the converter has no character for) is left to the converter with the whole text, so
// the result is always the converter's.
class PairTable
{
  public:
    PairTable()
    {
        // Each pair followed by a line feed: the line feeds must come back at every second place, which shows that
        // every pair gave exactly one character.
        QByteArray probe;
        probe.reserve(3 * 126 * trailCount);
        for (int lead = 0x81; lead <= 0xfe; ++lead) {
            for (int trail = 0x40; trail <= 0xfe; ++trail) {
                if (isTrail(static_cast<unsigned char>(trail))) {
                    probe.append(static_cast<char>(lead)).append(static_cast<char>(trail)).append('\n');
                }
            }
        }
        QStringDecoder d = decoder();
        if (!d.isValid()) {
            return;
        }
        const QString out = d.decode(probe);
        if (out.size() * 3 != probe.size() * 2) {
            return;
        }
        qsizetype k = 0;
        for (int lead = 0x81; lead <= 0xfe; ++lead) {
            for (int trail = 0x40; trail <= 0xfe; ++trail) {
                if (!isTrail(static_cast<unsigned char>(trail))) {
                    continue;
                }
                const QChar c = out[k];
                if (out[k + 1] != QLatin1Char('\n')) {
                    return;
                }
                k += 2;
                if (c != QChar::ReplacementCharacter && c.unicode() != 0x1a && !c.isSurrogate() &&
                    c.unicode() >= 0x80) {
                    m_units[static_cast<std::size_t>(
                        pairIndex(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)))] = c.unicode();
                }
            }
        }
        m_usable = true;
    }

    // The text decoded by lookup, or nothing when some part of it must go to the converter.
    std::optional<QString> decode(const QByteArray &bytes) const
    {
        if (!m_usable || bytes.isEmpty()) {
            return std::nullopt;
        }
        QString out(bytes.size(), Qt::Uninitialized);
        char16_t *to = reinterpret_cast<char16_t *>(out.data());
        const auto *from = reinterpret_cast<const unsigned char *>(bytes.constData());
        const qsizetype size = bytes.size();
        qsizetype n = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const unsigned char b = from[i];
            if (b < 0x80) {
                to[n++] = b;
                continue;
            }
            if (!isLead(b) || i + 1 == size || !isTrail(from[i + 1])) {
                return std::nullopt;
            }
            const char16_t unit = m_units[static_cast<std::size_t>(pairIndex(b, from[i + 1]))];
            if (unit == 0) {
                return std::nullopt;
            }
            to[n++] = unit;
            ++i;
        }
        out.truncate(n);
        return out;
    }

  private:
    bool m_usable = false;
    std::array<char16_t, 126 * trailCount> m_units{}; ///< 0: left to the converter
};

const PairTable &pairTable()
{
    static const PairTable table;
    return table;
}

} // namespace

QString decode(const QByteArray &bytes)
{
    if (std::optional<QString> looked = pairTable().decode(bytes)) {
        return *std::move(looked);
    }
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

} // namespace zelt::platform::gbk

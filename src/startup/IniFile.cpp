#include "startup/IniFile.h"

#include "platform/Gbk.h"
#include "startup/FileServices.h"

#include <QByteArray>
#include <QList>

namespace zelt::startup
{

namespace
{

QByteArray trimBlanks(const QByteArray &b)
{
    qsizetype start = 0;
    qsizetype end = b.size();
    while (start < end && (b[start] == ' ' || b[start] == '\t')) {
        ++start;
    }
    while (end > start && (b[end - 1] == ' ' || b[end - 1] == '\t')) {
        --end;
    }
    return b.mid(start, end - start);
}

// Length in bytes of the GBK character that starts at i: a lead byte followed by a trail byte is one character.
qsizetype charLength(const QByteArray &b, qsizetype i)
{
    const auto lead = static_cast<quint8>(b[i]);
    if (lead < 0x81 || lead == 0xFF || i + 1 >= b.size()) {
        return 1;
    }
    const auto trail = static_cast<quint8>(b[i + 1]);
    return trail >= 0x40 && trail != 0x7F && trail != 0xFF ? 2 : 1;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compare character by character without regard to case, as the INI reader does: ASCII letters fold, and
// so do letters among the two-byte characters (full-width Latin, Greek, Cyrillic); the bytes of a two-byte
// character are never folded on their own.
bool sameName(const QByteArray &a, const QByteArray &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const qsizetype la = charLength(a, i);
        const qsizetype lb = charLength(b, j);
        if (la != lb) {
            return false;
        }
        if (la == 1) {
            if (asciiLower(a[i]) != asciiLower(b[j])) {
                return false;
            }
        } else if (a[i] != b[j] || a[i + 1] != b[j + 1]) {
            const QString ca = platform::gbk::decode(a.mid(i, 2));
            const QString cb = platform::gbk::decode(b.mid(j, 2));
            if (ca.contains(QChar::ReplacementCharacter) || ca.toCaseFolded() != cb.toCaseFolded()) {
                return false;
            }
        }
        i += la;
        j += lb;
    }
    return i == a.size() && j == b.size();
}

// Position of the first "]" that is a character of its own (not the second byte of a two-byte character).
qsizetype closingBracket(const QByteArray &line)
{
    for (qsizetype i = 0; i < line.size(); i += charLength(line, i)) {
        if (line[i] == ']') {
            return i;
        }
    }
    return -1;
}

QList<QByteArray> splitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(bytes.mid(start, i - start));
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < bytes.size()) {
        lines.append(bytes.mid(start));
    }
    return lines;
}

} // namespace

std::optional<QByteArray> iniValue(const QByteArray &fileBytes, const QByteArray &section, const QByteArray &key)
{
    const QByteArray wantSection = trimBlanks(section);
    const QByteArray wantKey = trimBlanks(key);
    bool inSection = false;
    const QList<QByteArray> lines = splitLines(fileBytes);
    for (const QByteArray &raw : lines) {
        const QByteArray line = trimBlanks(raw);
        if (line.startsWith('[')) {
            const qsizetype close = closingBracket(line);
            const QByteArray name = trimBlanks(close < 0 ? line.mid(1) : line.mid(1, close - 1));
            if (inSection) {
                return std::nullopt; // the key was not in the first section of that name
            }
            inSection = sameName(name, wantSection);
            continue;
        }
        if (!inSection || line.startsWith(';')) {
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) {
            continue;
        }
        if (sameName(trimBlanks(line.left(eq)), wantKey)) {
            QByteArray v = trimBlanks(line.mid(eq + 1));
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
                v = v.mid(1, v.size() - 2);
            }
            return v;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> readIniRaw(const QString &section, const QString &key, const QString &file)
{
    QByteArray bytes;
    try {
        bytes = ReadBytes(file);
    } catch (const platform::Failure &) {
        return std::nullopt;
    }
    return iniValue(bytes, platform::gbk::encode(section), platform::gbk::encode(key));
}

QString ReadIni(const QString &section, const QString &key, const QString &file)
{
    const std::optional<QByteArray> value = readIniRaw(section, key.toLower(), file);
    if (!value) {
        return QString();
    }
    // The reader copies at most 749 characters of the system code page: cut on a character boundary.
    QString text = platform::gbk::decode(*value);
    if (platform::gbk::encode(text).size() > 749) {
        QString cut;
        qsizetype bytes = 0;
        for (const QChar c : text) {
            const qsizetype n = platform::gbk::encode(QString(c)).size();
            if (bytes + n > 749) {
                break;
            }
            bytes += n;
            cut += c;
        }
        text = cut;
    }
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return QString();
    }
    return text.left(slash);
}

} // namespace zelt::startup

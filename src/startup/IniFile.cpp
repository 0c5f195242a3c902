#include "startup/IniFile.h"

#include "platform/Gbk.h"
#include "startup/FileServices.h"

#include <QByteArray>
#include <QList>

namespace zelt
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

// ASCII letters compare without case, as the INI reader does for section and key names.
bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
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

bool readIniRaw(const QString &section, const QString &key, const QString &file, QByteArray *value)
{
    QByteArray bytes;
    try {
        bytes = ReadBytes(file);
    } catch (...) {
        return false;
    }
    const QByteArray wantSection = trimBlanks(gbk::encode(section));
    const QByteArray wantKey = trimBlanks(gbk::encode(key));
    bool inSection = false;
    const QList<QByteArray> lines = splitLines(bytes);
    for (const QByteArray &raw : lines) {
        const QByteArray line = trimBlanks(raw);
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            const QByteArray name = trimBlanks(close < 0 ? line.mid(1) : line.mid(1, close - 1));
            if (inSection) {
                return false; // the key was not in the first section of that name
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
            *value = v;
            return true;
        }
    }
    return false;
}

QString ReadIni(const QString &section, const QString &key, const QString &file)
{
    QByteArray value;
    if (!readIniRaw(section, key.toLower(), file, &value)) {
        return QString();
    }
    // The reader copies at most 749 characters of the system code page: cut on a character boundary.
    QString text = gbk::decode(value);
    if (gbk::encode(text).size() > 749) {
        QString cut;
        qsizetype bytes = 0;
        for (const QChar c : text) {
            const qsizetype n = gbk::encode(QString(c)).size();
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

} // namespace zelt

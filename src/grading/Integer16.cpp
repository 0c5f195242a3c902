#include "grading/Integer16.h"

#include "platform/Failure.h"

#include <QLocale>
#include <cmath>

namespace zelt::grading::integer16
{

namespace
{

[[noreturn]] void overflow()
{
    throw platform::Failure(platform::errors::overflow());
}

[[noreturn]] void mismatch()
{
    throw platform::Failure(platform::errors::typeMismatch());
}

qint16 fromWhole(long double value)
{
    if (value < -32768.0L || value > 32767.0L) {
        overflow();
    }
    return static_cast<qint16>(value);
}

qint16 fromDouble(double value)
{
    if (!std::isfinite(value)) {
        overflow();
    }
    // Round half to even, independent of the floating-point rounding mode.
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        whole += 1.0;
    }
    return fromWhole(whole);
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f';
}

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// True when s is a plain decimal number: [+-] digits [. digits] [e [+-] digits], at least one mantissa digit.
bool isDecimalNumber(const QString &s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        ++i;
    }
    qsizetype digits = 0;
    while (i < n && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) {
            ++i;
        }
        qsizetype expDigits = 0;
        while (i < n && isDigit(s[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) {
            return false;
        }
    }
    return i == n;
}

} // namespace

qint16 fromText(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from])) {
        ++from;
    }
    while (to > from && isBlank(text[to - 1])) {
        --to;
    }
    const QString core = text.mid(from, to - from);
    if (!isDecimalNumber(core)) {
        mismatch();
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(core, &ok);
    if (!ok) {
        // Only a value too large for a double is refused by the parser once the syntax is right.
        overflow();
    }
    return fromDouble(value);
}

} // namespace zelt::grading::integer16

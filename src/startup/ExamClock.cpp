/*
 * Converts between "hh:mm:ss" text and signed second counts for an exam countdown. SetTime keeps
 * both forms in step: SetReloadTime stores a text and its parsed seconds, RefreshTime takes one
 * second off and reformats, and the constructor starts from fullSeconds. GetTime reads its clock
 * through platform::required.
 */
#include "startup/ExamClock.h"

#include "platform/Failure.h"

#include <cmath>

namespace zelt::startup
{

namespace
{

// The number at the start of a short field, the way the classic Val reads it: blanks skipped, an optional sign,
// digits with an optional fraction; reading stops at the first character that cannot continue the number.
double leadingNumber(const QString &field)
{
    qsizetype i = 0;
    while (i < field.size() && (field[i] == QLatin1Char(' ') || field[i] == QLatin1Char('\t'))) {
        ++i;
    }
    double sign = 1.0;
    if (i < field.size() && (field[i] == QLatin1Char('-') || field[i] == QLatin1Char('+'))) {
        sign = field[i] == QLatin1Char('-') ? -1.0 : 1.0;
        ++i;
    }
    double value = 0.0;
    for (; i < field.size() && field[i].isDigit() && field[i].unicode() < 128; ++i) {
        value = value * 10 + (field[i].unicode() - '0');
    }
    if (i < field.size() && field[i] == QLatin1Char('.')) {
        double scale = 0.1;
        for (++i; i < field.size() && field[i].isDigit() && field[i].unicode() < 128; ++i) {
            value += scale * (field[i].unicode() - '0');
            scale /= 10;
        }
    }
    return sign * value;
}

QString twoDigits(qint32 v)
{
    return (v < 10 ? QStringLiteral("0") : QString()) + QString::number(v);
}

} // namespace

SetTime::SetTime()
{
    SetReloadTime(SecondsToStr(fullSeconds));
}

void SetTime::RefreshTime()
{
    m_timeLong -= 1;
    m_timeStr = SecondsToStr(m_timeLong);
}

void SetTime::SetReloadTime(QString text)
{
    m_timeLong = StrToSeconds(text);
    m_timeStr = std::move(text);
}

qint32 SetTime::StrToSeconds(const QString &text)
{
    // Fields sit at fixed positions 0, 3 and 6; "01:30:05" gives 1 × 3600 + 30 × 60 + 5 = 5405. A
    // field such as "1:" reads as 1, since the colon ends the number.
    const double hours = leadingNumber(text.mid(0, 2));
    const double minutes = leadingNumber(text.mid(3, 2));
    const double seconds = leadingNumber(text.mid(6, 2));
    // Fractional fields are rounded to whole seconds.
    return static_cast<qint32>(std::nearbyint(hours * 3600 + minutes * 60 + seconds));
}

QString SetTime::SecondsToStr(qint32 seconds)
{
    const qint32 wholeMinutes = seconds / 60;
    // Minute counts outside the 16-bit range throw; e.g. 1966140 seconds is 32769 minutes and
    // fails.
    if (wholeMinutes > 32767 || wholeMinutes < -32768) {
        throw platform::Failure(platform::errors::overflow());
    }
    // E.g. 3725 seconds gives 62 whole minutes and 5 seconds, then 1 hour and 2 minutes,
    // "01:02:05".
    const qint32 secs = seconds % 60;
    const qint32 hours = wholeMinutes / 60;
    const qint32 minutes = wholeMinutes % 60;
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(secs);
}

QString GetTime::TimeStr() const
{
    return platform::required(m_clock).TimeStr();
}

qint32 GetTime::TimeLong() const
{
    return platform::required(m_clock).TimeLong();
}

} // namespace zelt::startup

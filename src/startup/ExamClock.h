#pragma once

#include <QString>
#include <memory>

namespace zelt::startup
{

/// The exam countdown: remaining time as text (HH:MM:SS) and as whole seconds, always describing the same moment
/// after any operation. A new clock starts at the full exam time, "01:00:00".
class SetTime
{
  public:
    SetTime();

    /// The time of a whole exam in seconds: what a new paper starts with and what the time used is counted from.
    static constexpr qint32 fullSeconds = 60 * 60;

    QString TimeStr() const { return m_timeStr; }
    qint32 TimeLong() const { return m_timeLong; }

    /// Counts down one second and rewrites the text from the seconds.
    void RefreshTime();

    /// Sets the clock from a stored text: the text is kept as given, the seconds are read from it by position
    /// (characters 1-2 hours, 4-5 minutes, 7-8 seconds; unreadable fields count 0).
    void SetReloadTime(QString text);

    /// Seconds of a time text read by position.
    static qint32 StrToSeconds(const QString &text);
    /// Written form of a number of seconds: each field two digits when below 10 ("00:59:59").
    static QString SecondsToStr(qint32 seconds);

  private:
    QString m_timeStr;
    qint32 m_timeLong = 0;
};

/// Read-only view of a SetTime; holds a reference to it, not a copy.
class GetTime
{
  public:
    QString TimeStr() const;
    qint32 TimeLong() const;
    void WriteTime(std::shared_ptr<SetTime> clock) { m_clock = std::move(clock); }

  private:
    std::shared_ptr<SetTime> m_clock;
};

} // namespace zelt::startup

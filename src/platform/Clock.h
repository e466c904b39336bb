#pragma once
// The date and time of day as the program's rules see them (log file names, headers, the data
// log's DateTime). Rules take a Clock instead of asking the system, so that tests set the time and
// check every file byte for byte.

#include <QDateTime>

namespace qn {

class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time, to the millisecond.
    virtual QDateTime now() const = 0;
};

// The system's local time.
class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until it is set or moved on.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime t = QDateTime(QDate(2021, 6, 10), QTime(14, 5))) : m_now(std::move(t)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void addSecs(qint64 s) { m_now = m_now.addSecs(s); }
    void addMSecs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

class TimerHost;

// A starting moment moved on by the milliseconds a timer host has run: with the virtual clock the
// date and time advance exactly as a test advances time.
class TimerClock final : public Clock {
public:
    TimerClock(const TimerHost &host, QDateTime start);
    QDateTime now() const override;
    void setStart(const QDateTime &start);

private:
    const TimerHost &m_host;
    QDateTime m_start;
    qint64 m_startMs;
};

// The program's clock: the system's.
inline const Clock &systemClock()
{
    static const SystemClock clock;
    return clock;
}

} // namespace qn

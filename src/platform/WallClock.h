#pragma once
// The date and time of day for file names and headers. The program reads the system clock; tests
// hand in a clock that follows their virtual timer host, so that a recording's name, its header
// and its sample period come out the same on every run.

#include <QDateTime>

namespace qn {

class TimerHost;

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual QDateTime now() const = 0;
};

// The local date and time of the system.
class SystemWallClock final : public WallClock {
public:
    QDateTime now() const override;
};

// A fixed starting moment moved on by the milliseconds a timer host has run: with the virtual
// clock the date and time advance exactly as the test advances time.
class TimerWallClock final : public WallClock {
public:
    TimerWallClock(const TimerHost &host, QDateTime start);
    QDateTime now() const override;
    void setStart(const QDateTime &start);

private:
    const TimerHost &m_host;
    QDateTime m_start;
    qint64 m_startMs;
};

} // namespace qn

/*
 * Supplies the current date and time, either from the system or as a start moment moved on by a
 * timer host's elapsed milliseconds.
 */
#include "platform/WallClock.h"

#include "platform/TTimer.h"

namespace qn {

QDateTime SystemWallClock::now() const { return QDateTime::currentDateTime(); }

TimerWallClock::TimerWallClock(const TimerHost &host, QDateTime start)
    : m_host(host), m_start(std::move(start)), m_startMs(host.nowMs())
{
}

QDateTime TimerWallClock::now() const { return m_start.addMSecs(m_host.nowMs() - m_startMs); }

void TimerWallClock::setStart(const QDateTime &start)
{
    m_start = start;
    // Taking the host's time here makes now() return exactly start at this moment.
    m_startMs = m_host.nowMs();
}

} // namespace qn

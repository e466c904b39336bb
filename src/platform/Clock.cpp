/*
 * TimerClock reports its start moment moved on by the host milliseconds elapsed since that start
 * was recorded; setStart records both again together.
 */
#include "platform/Clock.h"

#include "platform/TTimer.h"

namespace qn {

TimerClock::TimerClock(const TimerHost &host, QDateTime start)
    : m_host(host), m_start(std::move(start)), m_startMs(host.nowMs())
{
}

QDateTime TimerClock::now() const { return m_start.addMSecs(m_host.nowMs() - m_startMs); }

void TimerClock::setStart(const QDateTime &start)
{
    m_start = start;
    m_startMs = m_host.nowMs();
}

} // namespace qn

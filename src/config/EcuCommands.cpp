#include "config/EcuCommands.h"

#include "link/ScriptEngine.h"
#include "records/Config_Record.h"

#include <algorithm>

namespace qn {

EcuCommands::EcuCommands(Deps deps) : m_d(deps), m_timer(deps.timers, 1000)
{
    m_timer.onTimer = [this] {
        m_timer.setEnabled(false);
        checkDeadlines();
        m_timer.setEnabled(!m_open.empty());
    };
}

EcuCommands::~EcuCommands() = default;

void EcuCommands::sent(Command command, bool keyWasQueued)
{
    if (keyWasQueued) {
        const auto same = std::find_if(m_open.begin(), m_open.end(),
                                       [&](const Open &o) { return o.command.key == command.key; });
        if (same != m_open.end())
            m_open.erase(same);
    }
    m_open.push_back(Open{std::move(command), false, m_d.timers.nowMs() + DeadlineMs});
    m_timer.setEnabled(true);
}

void EcuCommands::decide(size_t index, bool confirmed)
{
    // Taken out first: the report may send the next command.
    const QString name = m_open[index].command.name;
    m_open.erase(m_open.begin() + std::ptrdiff_t(index));
    if (onResult)
        onResult(name, confirmed);
}

void EcuCommands::checkDeadlines()
{
    const int64_t now = m_d.timers.nowMs();
    bool restored = false;
    for (size_t i = 0; i < m_open.size();) {
        if (m_open[i].deadline > now) {
            ++i;
            continue;
        }
        if (!restored) {
            restore();
            restored = true;
        }
        decide(i, false);
    }
}

void EcuCommands::configurationAnswered()
{
    const Config_Record &c = m_d.config;
    m_reported = true;
    m_glsType = c.GLS_Type;
    m_switch3 = c.Switch_byte_3;
    m_etalon = c.SWL_Etalon;
    // A change that shows is confirmed; a re-read that came after the command and does not show it
    // means that the ECU did not take it. While key 7 is still queued the answer is an older one.
    for (size_t i = 0; i < m_open.size();) {
        const Open &o = m_open[i];
        if (o.command.byLiveData)
            ++i;
        else if (o.command.done && o.command.done())
            decide(i, true);
        else if (o.rereadAsked && !m_d.keys.contains(7))
            decide(i, false);
        else
            ++i;
    }
}

void EcuCommands::rereadRequested()
{
    for (Open &o : m_open)
        o.rereadAsked = true;
}

void EcuCommands::liveDataAnswered()
{
    // The key is taken from the queue right after a live-data answer and its request goes out
    // before the next one: the first answer without the key queued comes after the command.
    for (size_t i = 0; i < m_open.size();) {
        const Open &o = m_open[i];
        if (!o.command.byLiveData || m_d.keys.contains(o.command.key))
            ++i;
        else
            decide(i, o.command.done && o.command.done());
    }
}

void EcuCommands::linkStopped()
{
    for (const Open &o : m_open)
        m_d.keys.remove(o.command.key);
    failAll();
}

void EcuCommands::failAll()
{
    if (m_open.empty())
        return;
    restore();
    while (!m_open.empty())
        decide(0, false);
}

void EcuCommands::restore()
{
    if (!m_reported)
        return;
    Config_Record &c = m_d.config;
    c.GLS_Type = m_glsType;
    c.Switch_byte_3 = m_switch3;
    c.SWL_Etalon = m_etalon;
    if (onRestored)
        onRestored();
}

} // namespace qn

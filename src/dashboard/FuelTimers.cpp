/*
 * Keeps one slot per fuel-timer list index, each holding a seconds count and an optional
 * one-second TTimer on a host. assign sizes the slots, create gives one slot its timer, apply
 * starts or stops timers from a refresh's states, and running and seconds read them. Out-of-range
 * indexes are ignored, or read as 0.
 */
#include "dashboard/FuelTimers.h"

#include "platform/TTimer.h"

#include <algorithm>

namespace qn {

FuelTimers::FuelTimers() = default;
FuelTimers::~FuelTimers() = default;

void FuelTimers::assign(size_t count)
{
    m_slots.clear();
    m_slots.resize(count);
}

void FuelTimers::clear() { m_slots.clear(); }

void FuelTimers::create(int i, TimerHost &host)
{
    // A slot that already has a timer keeps it, so a second create does nothing.
    if (i < 0 || size_t(i) >= m_slots.size() || m_slots[size_t(i)].timer)
        return;
    Slot &slot = m_slots[size_t(i)];
    slot.timer = std::make_unique<TTimer>(host, 1000);
    TTimer *t = slot.timer.get();
    t->onTimer = [this, i, t] {
        t->setEnabled(false);
        ++m_slots[size_t(i)].seconds;
        t->setEnabled(true);
    };
}

void FuelTimers::release(int i)
{
    if (i >= 0 && size_t(i) < m_slots.size())
        m_slots[size_t(i)] = Slot{};
}

bool FuelTimers::running(int i) const
{
    return i >= 0 && size_t(i) < m_slots.size() && m_slots[size_t(i)].timer && m_slots[size_t(i)].timer->enabled();
}

int FuelTimers::seconds(int i) const { return i >= 0 && size_t(i) < m_slots.size() ? m_slots[size_t(i)].seconds : 0; }

void FuelTimers::apply(const std::vector<TimerDrawState> &states)
{
    const size_t n = std::min(states.size(), m_slots.size());
    for (size_t i = 0; i < n; ++i) {
        const TimerDrawState &s = states[i];
        Slot &slot = m_slots[i];
        // Unchanged states are skipped, so a running timer's count is not reset on every refresh.
        if (!s.changed || s.action == TimerAction::None)
            continue;
        if (s.action == TimerAction::Start) {
            slot.seconds = 0;
            if (slot.timer)
                slot.timer->setEnabled(true);
        } else if (slot.timer) {
            slot.timer->setEnabled(false);
        }
    }
}

} // namespace qn

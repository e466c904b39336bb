#pragma once
// The dashboard's fuel timers (timer elements, which have no control): each counts the seconds since
// a refresh started it, one tick a second on the program's timer host. Without a host they never
// count.

#include "dashboard/Refresh.h"

#include <memory>
#include <vector>

namespace qn {

class TTimer;
class TimerHost;

class FuelTimers final {
public:
    FuelTimers();
    ~FuelTimers();

    // One stopped slot per timer list index, none with a timer yet.
    void assign(size_t count);
    void clear();
    // Gives slot i its one-second timer on host (once).
    void create(int i, TimerHost &host);
    // Stops and empties slot i.
    void release(int i);

    bool running(int i) const;
    int seconds(int i) const;
    // Starts (from zero) or stops the timers a refresh walk decided on.
    void apply(const std::vector<TimerDrawState> &states);

private:
    struct Slot {
        std::unique_ptr<TTimer> timer;
        int seconds = 0;
    };
    std::vector<Slot> m_slots;
};

} // namespace qn

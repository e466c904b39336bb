#pragma once
// Commands that the configuration pages send to the ECU, followed until the ECU's own answers show
// them done. A page prepares a few fields of the configuration record before it queues the write
// (the sensor type, the reference, the calculator's switch bit); until the ECU confirms them they
// are only a request. A command counts as confirmed when the configuration read again after it (or,
// for a command without a re-read, the next live-data answer) shows the change. When the link stops
// first, when the re-read shows otherwise, or when no answer decides it in time, the fields go back
// to what the ECU last reported and the command is reported as not confirmed: nothing is shown as
// done that the ECU did not do.

#include "platform/TTimer.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace qn {

class KeyQueue;
struct Config_Record;

class EcuCommands {
public:
    // A command that no answer has decided after this long is not confirmed (the link is then
    // long lost, or the re-read never came).
    static constexpr int DeadlineMs = 15000;

    struct Deps {
        TimerHost &timers;
        KeyQueue &keys;
        Config_Record &config;
    };

    struct Command {
        QString name;      // what the user pressed, for the report
        uint8_t key = 0;   // the key that carries it (5, 6 or 8)
        // Decided by the first live-data answer after the key has left the queue, instead of by
        // the configuration read again 2 s later (event 14).
        bool byLiveData = false;
        // Whether the ECU's answers now show the change.
        std::function<bool()> done;
    };

    explicit EcuCommands(Deps deps);
    ~EcuCommands();
    EcuCommands(const EcuCommands &) = delete;
    EcuCommands &operator=(const EcuCommands &) = delete;

    // The command's key has been queued: follow it. When the key was queued already (pressed again
    // before it went out), the command replaces the one that key carried: only the last is sent.
    void sent(Command command, bool keyWasQueued = false);
    // After every configuration answer (the record holds what the ECU reported).
    void configurationAnswered();
    // Event 14 has queued the configuration re-read.
    void rereadRequested();
    // After every live-data answer.
    void liveDataAnswered();
    // The link has stopped: nothing still open can be confirmed, and a command whose key has not
    // gone out yet is taken from the queue, which outlives the link: it belongs to this ECU, not to
    // the next one connected.
    void linkStopped();

    bool pending() const { return !m_open.empty(); }
    // Whether the last configuration answer is known (then a command that fails puts back its
    // fields from it).
    bool reported() const { return m_reported; }

    // A command was decided. confirmed is false also when the link stopped first.
    std::function<void(const QString &name, bool confirmed)> onResult;
    // Fields were put back to the ECU's last report (the pages and the calculator status follow).
    std::function<void()> onRestored;

private:
    struct Open {
        Command command;
        bool rereadAsked = false; // event 14 ran after the command was sent
        int64_t deadline = 0;     // host time
    };
    void decide(size_t index, bool confirmed);
    void failAll();
    void restore();
    void checkDeadlines();

    Deps m_d;
    std::vector<Open> m_open;
    // Looks at the deadlines once a second while a command is open.
    TTimer m_timer;
    // What the ECU last reported of the fields the pages prepare.
    bool m_reported = false;
    uint8_t m_glsType = 0;
    uint8_t m_switch3 = 0;
    uint16_t m_etalon = 0;
};

} // namespace qn

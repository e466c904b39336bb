#pragma once
// The simulated ECU behind the window's --demo option (and the "Demo ECU" menu entry): started
// beside the program on a pseudo-terminal, connected to automatically, and never written into the
// user's settings, so that a first look needs no car and leaves the user's own port alone.

#include "ui/STS_Record.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace qn {

// The user's own connection settings, kept while a run talks to the demo ECU.
struct DemoOverride {
    bool active = false;
    QString demoPort;
    bool type = false;
    QString port;
    bool autoConnect = false;
};

// This run connects to demoPort over the serial link, at once; returns what to restore.
DemoOverride applyDemoPort(STS_Record &sts, const QString &demoPort);
// Before the settings are written: the user's own connection back, unless the user chose another
// port during the run (then that choice is theirs to keep).
void restoreUserConnection(STS_Record &sts, const DemoOverride &saved);

// The simulator ends with the window however the window ends: it is told by the kernel when the
// window's process goes (a lost display, a crash, a kill), and the private folder goes too on every
// way out of the process that still runs its exit handlers (the toolkit's exit on a lost display).
class DemoEcu {
public:
    DemoEcu();
    ~DemoEcu();
    DemoEcu(const DemoEcu &) = delete;
    DemoEcu &operator=(const DemoEcu &) = delete;

    // Starts simulatorExe and waits (up to timeoutMs) for its pseudo-terminal. On failure returns
    // false and says why in *error.
    bool start(const QString &simulatorExe, QString *error, int timeoutMs = 10000);
    // The port to open: a link to the pseudo-terminal in a private folder of this run.
    QString port() const { return m_link; }
    // Asks the simulator to quit (killed if it does not within a few seconds).
    void stop();

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
    QString m_link;
};

} // namespace qn

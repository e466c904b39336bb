// qndiag-sim: the simulated ECU on a pseudo-terminal. The tool (or a fitter's copy of it in a
// training room) opens the printed device as if it were the serial adapter of a real ECU.

#include "EcuModel.h"
#include "EcuResponder.h"
#include "app/Version.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <optional>
#include <string>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace qn::sim;

namespace {

// The ranges and defaults given here are repeated in parseOptions' checks and error texts and in
// Options' initialisers, so a change to one of them has to be made in the others as well.
const char *const HelpText = R"(Usage: qndiag-sim [options]

Serves a simulated gas-injection ECU on a pseudo-terminal. When ready it prints one line,
"pty <path>", on standard output; open that device (or the --link path) as the serial port.
The ECU answers every request of the wire protocol: identity, car number, configuration
memory (changed by configuration writes that follow a write enable), fuel-mode switching, the
software level sensor, and live data of an engine running a repeating drive cycle (idle and
warm-up on petrol, automatic switch to gas once the vaporizer is warm, acceleration, cruise,
overrun with fuel cut-off, idle).

Options:
  -h, --help           Show this text and exit.
  -v, --version        Show the version and exit.
  --link PATH          Also create a symbolic link PATH to the pseudo-terminal (an old symbolic
                       link there is replaced; it is removed at exit).
  --no-pacing          Answer at once, without the wire time of a 9600-baud line.
  --baud N             Pace requests and answers as on an N-baud 8N1 line (default 9600: about
                       1.04 ms a byte).
  --seed N             Seed of the engine's small variations and of the noise fault (default 1).
  --protocol N         Protocol byte of the identity answer (default 14; below 10 is an ECU
                       too old for the tool).
  --version-text T     Firmware version text, 4 characters (default 4.35; 4.31 .. 4.99 use the
                       sensor-factor pressure calibration, others the 1-bar scale).
  --name T             ECU name of the identity answer, up to 16 bytes as given (default
                       "QN-Sim ECU"); any byte, so that a tool's handling of odd names can be tried.
  --car T              Car number, up to 8 bytes as given (default "QN 2026").
  --cycle SECONDS      Length of the drive cycle (default 120).
  --drop N             Lose the next N answers.
  --corrupt N          Send the next N answers with a wrong checksum.
  --silent-after N     Stop answering after N live-data answers (until "resume").
  --hangup-after N     Hang up the line (and exit) after N live-data answers.
  --noise P            Put 1..4 random bytes ahead of an answer with probability P (0 .. 1).
  --delay MS           Wait MS milliseconds more before each answer.
  --ignore-commands    Acknowledge configuration writes and level-sensor commands without carrying
                       them out (an ECU that does not take the tool's changes).
  --config BYTE=VALUE  Set a byte of the configuration memory at start, by its byte number in the
                       configuration answer (3 .. 141), for example 135=16 for a diesel
                       consumption taken from a throttle input, or 59=5 for the software level
                       sensor. May be given more than once.

Commands on standard input, one a line:
  silent               Stop answering.
  resume               Answer again.
  drop N               Lose the next N answers.
  corrupt N            Corrupt the checksum of the next N answers.
  noise P              Noise probability P (0 .. 1).
  delay MS             Extra delay before each answer.
  ignore on|off        Stop (on) or resume (off) carrying out configuration writes and
                       level-sensor commands.
  config BYTE VALUE    Set a byte of the configuration memory (as --config).
  state                Print one line on standard error: "state gls=T swl=S counter=N etalon=E
                       switch3=W cutoff=C mode=M", the level sensor type, the software level
                       sensor's state and injector total, its reference, switch byte 3, the
                       consumption flags and the fuel mode, all in decimal.
  hangup               Hang up the line and exit.
  quit                 Exit.
Each command that took effect is acknowledged with "ok <command>" on standard error.
End of input does not stop the simulator; "quit", "hangup", SIGINT or SIGTERM do.

Exit codes: 0 after "quit", "hangup", --hangup-after, SIGINT or SIGTERM, 1 a failure of the
pseudo-terminal or of the --link path, 2 wrong usage.
)";

// Reads CLOCK_MONOTONIC in nanoseconds. Every time stamp handed to PacedWriter comes from here and
// is compared there with steady_clock and clock_nanosleep on the same clock, so no other clock may
// be mixed in.
int64_t monoNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Example: tv_sec 12, tv_nsec 500 gives 12000000500.
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Sleeps to an absolute deadline, so per-byte deadlines computed from one start time do not drift
// with the time spent writing. A signal (EINTR) restarts the sleep with the same deadline.
// clock_nanosleep returns the error number instead of setting errno, hence the direct comparison.
void sleepUntilNs(int64_t ns)
{
    timespec ts{};
    // Splits the nanosecond count back into seconds and remainder, for example 12000000500 into 12
    // s and 500 ns.
    ts.tv_sec = time_t(ns / 1000000000);
    ts.tv_nsec = long(ns % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// Self-pipe: the handler only writes one byte, and the main loop polls the read end, so all real
// work on a signal happens outside the handler.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 'S';
    // The result is ignored: the pipe is non-blocking, and if it is full a byte is already waiting
    // for the main loop.
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// Accepts only a whole base-10 number within [min, max]; strtoll skips leading blanks, a trailing
// character such as in "12x" fails, and an out-of-range value sets errno. On failure out is left
// unchanged.
bool parseInt(const std::string &s, long long min, long long max, long long &out)
{
    if (s.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // end is checked against the terminator so that partly numeric text is refused, not cut short.
    if (errno != 0 || *end != '\0' || v < min || v > max)
        return false;
    out = v;
    return true;
}

// On failure out keeps its old value, which runCommand relies on when it passes the plan's field
// directly.
bool parseProbability(const std::string &s, double &out)
{
    if (s.empty())
        return false;
    char *end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The negated range test also refuses NaN, and "inf" fails the upper bound; "1e-1" is accepted
    // as 0.1.
    if (*end != '\0' || !(v >= 0.0 && v <= 1.0))
        return false;
    out = v;
    return true;
}

// Sends answer bytes to the master side at the moments their stop bits would end on the wire.
class PacedWriter {
public:
    // One answer to send: startNs is computed by the main loop from monoNs, and hangupAfter asks
    // for a hang-up notice once this job is done.
    struct Job {
        QByteArray bytes;
        int64_t startNs; // the first byte starts on the wire here
        bool hangupAfter;
    };

    // The thread starts in the initialiser list; m_thread is declared last, so every other member
    // is already built when run() begins.
    PacedWriter(int fd, int64_t byteNs, bool pacing, int notifyFd)
        : m_fd(fd), m_byteNs(byteNs), m_pacing(pacing), m_notifyFd(notifyFd), m_thread([this] { run(); })
    {
    }
    // Bumping the generation wakes a job that is waiting for its start or is between bytes, so the
    // join returns without finishing the answer; queued jobs are dropped.
    ~PacedWriter()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            ++m_generation;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    // Jobs are sent strictly in push order; the main loop makes their start times non-overlapping
    // through lineFreeNs.
    void push(Job job)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_cv.notify_all();
    }
    // Forgets what is queued and stops the answer being sent (the tool closed the port).
    void cancel()
    {
        {
            // A queued job that carried the hang-up is moved into m_hangupCancelled, so the main
            // loop still gets its notice; without it the loop would keep waiting on the hang-up
            // pipe.
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Job &j : m_jobs)
                m_hangupCancelled = m_hangupCancelled || j.hangupAfter;
            m_jobs.clear();
            // The generation change is what tells the job now being sent, which is already off the
            // queue, to stop.
            ++m_generation;
        }
        m_cv.notify_all();
    }

private:
    // Writes to the hang-up pipe that the main loop polls as its third descriptor.
    void notifyHangup()
    {
        const char c = 'H';
        [[maybe_unused]] ssize_t n = ::write(m_notifyFd, &c, 1);
    }
    // m_fd is the non-blocking master, so a full queue makes write fail at once instead of
    // blocking this thread; a short write advances through the rest.
    void writeBytes(const char *data, size_t n)
    {
        // Nobody reading and the queue full: the bytes are lost, as on an unplugged line.
        while (n > 0) {
            const ssize_t w = ::write(m_fd, data, n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return;
            data += w;
            n -= size_t(w);
        }
    }
    // The mutex is held throughout except inside the condition waits and while a paced answer
    // sleeps between bytes.
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // A pending cancelled hang-up wakes the thread even with an empty queue.
            m_cv.wait(lock, [this] { return m_stop || !m_jobs.empty() || m_hangupCancelled; });
            if (m_stop)
                return;
            // The notice for a cancelled hang-up goes out before any later job is taken.
            if (m_hangupCancelled) {
                m_hangupCancelled = false;
                notifyHangup();
                continue;
            }
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Snapshot used to tell whether cancel() ran after this job was taken.
            const uint64_t generation = m_generation;
            // Turns the monoNs value into a steady_clock time point, which assumes that
            // steady_clock counts from the same origin as CLOCK_MONOTONIC.
            const auto start = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(job.startNs));
            // Returns at the start time, or earlier on cancel or stop; a start time already past
            // returns at once.
            m_cv.wait_until(lock, start, [&] { return m_stop || m_generation != generation; });
            if (m_stop)
                return;
            if (m_generation == generation) {
                // Unpaced: the whole answer goes out in one write at its start time.
                if (!m_pacing) {
                    writeBytes(job.bytes.constData(), size_t(job.bytes.size()));
                } else {
                    // Unlocked while sleeping so push() and cancel() are not held up by a slow
                    // line.
                    lock.unlock();
                    for (qsizetype i = 0; i < job.bytes.size(); ++i) {
                        // Each byte is written when its stop bit would end: at 9600 baud byteNs is
                        // 1041666, so byte 0 goes at start plus 1.04 ms and byte 4 at start plus
                        // 5.21 ms.
                        sleepUntilNs(job.startNs + int64_t(i + 1) * m_byteNs);
                        // Checked and written under the lock: once cancel() returns, no byte of
                        // the cancelled answer can still reach the line.
                        lock.lock();
                        const bool cancelled = m_generation != generation || m_stop;
                        if (!cancelled)
                            writeBytes(job.bytes.constData() + i, 1);
                        lock.unlock();
                        if (cancelled)
                            break;
                    }
                    // Relocked because the loop's waits and queue access expect the mutex held.
                    lock.lock();
                }
            }
            // Also reached after a cancel in mid-answer, so a hang-up attached to the job in
            // progress is always reported.
            if (job.hangupAfter)
                notifyHangup();
        }
    }

    // The master side of the pseudo-terminal, non-blocking.
    int m_fd;
    // Wire time of one character of 10 bits (start, 8 data, stop).
    int64_t m_byteNs;
    bool m_pacing;
    // Write end of the main loop's hang-up pipe.
    int m_notifyFd;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_jobs;
    // Each cancel() and the destructor increment it; a job compares it with its snapshot.
    uint64_t m_generation = 0; // guarded by m_mutex
    bool m_stop = false;
    // Set by cancel() when a dropped job carried the hang-up; cleared by run() after the notice.
    bool m_hangupCancelled = false;
    std::thread m_thread;
};

// Defaults match the help text. An unset name or car leaves the model's own value in place.
struct Options {
    std::string link;
    bool pacing = true;
    long long baud = 9600;
    long long seed = 1;
    long long protocol = 14;
    std::string version = "4.35";
    std::optional<std::string> name, car;
    long long cycle = 120;
    FaultPlan plan;
    // Applied in command-line order, so a byte given twice ends with the later value.
    std::vector<std::pair<int, int>> config; // byte number, value
};

// Returns exit code 2, which parseOptions passes straight out.
int usageError(const std::string &what)
{
    std::fprintf(stderr, "qndiag-sim: %s (see --help)\n", what.c_str());
    return 2;
}

// Returns -1 when the options are fine, otherwise the exit code.
int parseOptions(int argc, char **argv, Options &o)
{
    // Left to right; repeated options overwrite earlier ones, except --config, which accumulates.
    // The value lambda advances i past the option's argument.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string &out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        auto number = [&](long long min, long long max, long long &out) {
            std::string v;
            return value(v) && parseInt(v, min, max, out);
        };
        long long n = 0;
        std::string v;
        // Returns at once, so options after --help or --version are not checked.
        if (arg == "--help" || arg == "-h") {
            std::fputs(HelpText, stdout);
            return 0;
        } else if (arg == "--version" || arg == "-v") {
            std::printf("qndiag-sim %s (%s)\n", qn::ProgramVersion, qn::BuildDate);
            return 0;
        } else if (arg == "--link") {
            if (!value(o.link) || o.link.empty())
                return usageError("--link needs a path");
        } else if (arg == "--no-pacing") {
            o.pacing = false;
        } else if (arg == "--baud") {
            if (!number(50, 4000000, o.baud))
                return usageError("--baud needs a rate from 50 to 4000000");
        } else if (arg == "--seed") {
            // UINT32_MAX fits a long long, so the whole seed range is accepted before main narrows
            // it to uint32_t.
            if (!number(0, UINT32_MAX, o.seed))
                return usageError("--seed needs a number from 0 to 4294967295");
        } else if (arg == "--protocol") {
            if (!number(0, 255, o.protocol))
                return usageError("--protocol needs a byte value 0 .. 255");
        } else if (arg == "--version-text") {
            // An empty text is refused here, unlike --name and --car, where an empty text is
            // accepted and set.
            if (!value(o.version) || o.version.empty() || o.version.size() > 4)
                return usageError("--version-text needs a text of up to 4 characters");
        } else if (arg == "--name") {
            if (!value(v) || v.size() > 16)
                return usageError("--name needs a text of up to 16 bytes");
            o.name = v;
        } else if (arg == "--car") {
            if (!value(v) || v.size() > 8)
                return usageError("--car needs a text of up to 8 bytes");
            o.car = v;
        } else if (arg == "--cycle") {
            if (!number(10, 3600, o.cycle))
                return usageError("--cycle needs 10 .. 3600 seconds");
        } else if (arg == "--drop") {
            // The bound INT_MAX makes the later int conversion exact.
            if (!number(0, INT_MAX, n))
                return usageError("--drop needs a count");
            o.plan.dropAnswers = int(n);
        } else if (arg == "--corrupt") {
            if (!number(0, INT_MAX, n))
                return usageError("--corrupt needs a count");
            o.plan.corruptAnswers = int(n);
        } else if (arg == "--silent-after") {
            if (!number(0, INT_MAX, n))
                return usageError("--silent-after needs a count");
            o.plan.silentAfterLive = int(n);
        } else if (arg == "--hangup-after") {
            if (!number(0, INT_MAX, n))
                return usageError("--hangup-after needs a count");
            o.plan.hangupAfterLive = int(n);
        } else if (arg == "--noise") {
            if (!value(v) || !parseProbability(v, o.plan.noiseProbability))
                return usageError("--noise needs a probability 0 .. 1");
        } else if (arg == "--ignore-commands") {
            o.plan.ignoreCommands = true;
        } else if (arg == "--config") {
            long long byteNo = 0, byteValue = 0;
            // A missing argument yields npos and the error path. Example: "135=16" gives byte 135
            // and value 16; "=5" and "135=" fail because parseInt refuses an empty text.
            const size_t eq = value(v) ? v.find('=') : std::string::npos;
            if (eq == std::string::npos || !parseInt(v.substr(0, eq), Cfg::First, Cfg::Last, byteNo) ||
                !parseInt(v.substr(eq + 1), 0, 255, byteValue))
                return usageError("--config needs BYTE=VALUE, a byte number 3 .. 141 and a value 0 .. 255");
            o.config.emplace_back(int(byteNo), int(byteValue));
        } else if (arg == "--delay") {
            if (!number(0, 600000, n))
                return usageError("--delay needs milliseconds 0 .. 600000");
            o.plan.delayMs = int(n);
        } else {
            return usageError("unknown option " + arg);
        }
    }
    // -1 means the options were taken and the simulator should start.
    return -1;
}

// Applies one line of the run-time control. Returns false when the simulator is to end: "quit" and
// "hangup" both close the line, the tool sees it go away.
bool runCommand(const std::string &line, EcuResponder &ecu)
{
    // Splits the line into a command word and up to two arguments at blanks, tabs and carriage
    // returns; further words are ignored. Example: "  config 59 5\r" gives "config", "59" and "5".
    std::string word, arg, arg2;
    {
        size_t p = line.find_first_not_of(" \t\r");
        size_t q = line.find_first_of(" \t\r", p);
        // A blank line does nothing and is not acknowledged.
        if (p == std::string::npos)
            return true;
        word = line.substr(p, q == std::string::npos ? std::string::npos : q - p);
        for (std::string *out : {&arg, &arg2}) {
            if (q == std::string::npos)
                break;
            p = line.find_first_not_of(" \t\r", q);
            if (p == std::string::npos)
                break;
            q = line.find_first_of(" \t\r", p);
            *out = line.substr(p, q == std::string::npos ? std::string::npos : q - p);
        }
    }
    // Each branch changes one field of a copy of the current plan and sets it back, so counts
    // already run down by answers are kept for the other fields.
    FaultPlan plan = ecu.faults();
    long long n = 0;
    // quit and hangup get no "ok"; the caller ends the loop and the line closes.
    if (word == "quit" || word == "hangup")
        return false;
    if (word == "silent") {
        ecu.goSilent();
    } else if (word == "resume") {
        ecu.resume();
    } else if (word == "drop" && parseInt(arg, 0, INT_MAX, n)) {
        plan.dropAnswers = int(n);
        ecu.setFaults(plan);
    } else if (word == "corrupt" && parseInt(arg, 0, INT_MAX, n)) {
        plan.corruptAnswers = int(n);
        ecu.setFaults(plan);
    } else if (word == "noise" && parseProbability(arg, plan.noiseProbability)) {
        ecu.setFaults(plan);
    } else if (word == "delay" && parseInt(arg, 0, 600000, n)) {
        plan.delayMs = int(n);
        ecu.setFaults(plan);
    } else if (word == "ignore" && (arg == "on" || arg == "off")) {
        plan.ignoreCommands = arg == "on";
        ecu.setFaults(plan);
    } else if (long long value = 0; word == "config" && parseInt(arg, Cfg::First, Cfg::Last, n) &&
                                    parseInt(arg2, 0, 255, value)) {
        // Goes straight to the model, not through the fault plan, so "ignore" does not hold it
        // back.
        ecu.model().setConfigByte(int(n), uint8_t(value));
    } else if (word == "state") {
        EcuModel &m = ecu.model();
        // The reference value is printed from two bytes, low byte first; << binds tighter than |,
        // so the high byte is shifted before it is combined.
        std::fprintf(stderr, "state gls=%d swl=%d counter=%u etalon=%d switch3=%d cutoff=%d mode=%d\n",
                     m.configByte(Cfg::GlsType), m.swlState(), m.swlCounter(),
                     m.configByte(Cfg::SwlEtalon) | m.configByte(Cfg::SwlEtalon + 1) << 8,
                     m.configByte(Cfg::Switch3), m.configByte(Cfg::CutOffFlags), m.fuelMode());
    } else {
        // Unknown words and known words with bad arguments, such as "drop x", end here: an error
        // line and no "ok".
        std::fprintf(stderr, "qndiag-sim: unknown command: %s\n", line.c_str());
        return true;
    }
    // Scripts that drive the simulator wait for this before they go on.
    std::fprintf(stderr, "ok %s\n", word.c_str());
    std::fflush(stderr);
    return true;
}

// readlink does not terminate the text, so one byte is kept free for the terminator; any error,
// including a path that is not a link, counts as "not ours".
bool linkPointsTo(const std::string &link, const std::string &target)
{
    char buf[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n < 0)
        return false;
    buf[n] = '\0';
    return target == buf;
}

// Reads every pending open and close of the pseudo-terminal by the tool; true when there was any.
bool sessionChanged(int watch)
{
    // The descriptor is non-blocking, so the loop reads until no event is left. The event contents
    // are not looked at; the buffer is aligned as inotify_event requires.
    alignas(inotify_event) char buf[4096];
    bool changed = false;
    while (read(watch, buf, sizeof buf) > 0)
        changed = true;
    return changed;
}

} // namespace

// Order of steps: options, model, responder, pseudo-terminal, own slave, watch, link, pipes,
// signals, writer, ready line, serve loop, drain, close.
int main(int argc, char **argv)
{
    Options opt;
    const int parsed = parseOptions(argc, argv, opt);
    // 0 after --help or --version, 2 after a usage error.
    if (parsed >= 0)
        return parsed;

    EcuModel model(uint32_t(opt.seed));
    model.setProtocol(uint8_t(opt.protocol));
    model.setVersion(QByteArray::fromStdString(opt.version));
    if (opt.name)
        model.setName(QByteArray::fromStdString(*opt.name));
    if (opt.car)
        model.setCarNumber(QByteArray::fromStdString(*opt.car));
    model.setCycleSeconds(int(opt.cycle));
    // Configuration bytes are set after the other model settings, in command-line order.
    for (const auto &[at, value] : opt.config)
        model.setConfigByte(at, uint8_t(value));
    // The responder's noise and the model's variations share the one seed.
    EcuResponder ecu(model, uint32_t(opt.seed));
    ecu.setFaults(opt.plan);

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("qndiag-sim: pseudo-terminal");
        return 1;
    }
    char name[128];
    if (ptsname_r(master, name, sizeof name) != 0) {
        std::perror("qndiag-sim: ptsname");
        return 1;
    }
    const std::string ptyPath = name;
    // Non-blocking master: the read loop below stops when the queue is empty, and the writer drops
    // bytes it cannot queue.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);

    // Our own slave descriptor keeps the line up while the tool closes and reopens it, and holds
    // the raw line settings.
    const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        std::perror("qndiag-sim: open pseudo-terminal");
        return 1;
    }
    // Raw mode: no echo, no line editing and no byte translation, so the protocol's binary bytes
    // pass unchanged; the speed is only recorded, pacing comes from --baud alone.
    termios tio{};
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
        tcsetattr(slave, TCSANOW, &tio);
    }

    // Opens and closes by the tool, to drop what belonged to the previous session.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Watches the slave device path for opens and closes; the slave descriptor above was opened
    // before the watch existed, so its own open is not reported.
    if (watch >= 0 && inotify_add_watch(watch, name, IN_OPEN | IN_CLOSE) < 0) {
        close(watch);
    }

    // An existing symbolic link is replaced, anything else at the path stops the start with exit
    // code 1; an unlink failure shows up as a symlink error.
    if (!opt.link.empty()) {
        struct stat st{};
        if (lstat(opt.link.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                std::fprintf(stderr, "qndiag-sim: %s exists and is not a symbolic link\n", opt.link.c_str());
                return 1;
            }
            unlink(opt.link.c_str());
        }
        if (symlink(name, opt.link.c_str()) != 0) {
            std::perror("qndiag-sim: symlink");
            return 1;
        }
    }

    // Both pipes are non-blocking so neither the signal handler nor the writer thread can block on
    // a write.
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("qndiag-sim: pipe");
        return 1;
    }
    int hangupPipe[2];
    if (pipe2(hangupPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("qndiag-sim: pipe");
        return 1;
    }
    // sa_flags is zero, so poll is interrupted by the signal and the EINTR case in the loop
    // applies. Ignoring SIGPIPE makes writes to a closed reader return an error instead of ending
    // the process.
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // Ten bits per byte on an 8N1 line: 9600 baud gives 1041666 ns, 50 baud gives 200000000 ns.
    const int64_t byteNs = 10LL * 1000000000LL / opt.baud;
    int exitCode = 0;
    {
        // Scoped so that the writer's thread is joined before the drain and close below.
        PacedWriter writer(master, byteNs, opt.pacing, hangupPipe[1]);

        // Printed only once the line, link and pipes are ready; flushed because standard output to
        // a pipe is fully buffered.
        std::printf("pty %s\n", name);
        std::fflush(stdout);

        const int64_t t0 = monoNs();
        int64_t modelMs = 0;
        // When the last scheduled answer's final byte ends on the wire; later answers start no
        // earlier, so answers never overlap.
        int64_t lineFreeNs = 0;
        // Time of the last read from the tool, used for the stale-fragment rule.
        int64_t lastByteNs = 0;
        bool stdinOpen = true;
        // True once an answer carrying the hang-up is queued; from then on the loop waits for the
        // hang-up pipe.
        bool hangupScheduled = false;
        std::string stdinLine;

        // Advances in whole milliseconds and keeps the remainder, since modelMs is set to the
        // truncated now: reads at 99.6 ms and 200.2 ms advance 99 and then 101.
        auto advanceModel = [&] {
            const int64_t nowMs = (monoNs() - t0) / 1000000;
            if (nowMs > modelMs) {
                model.advance(int(std::min<int64_t>(nowMs - modelMs, INT32_MAX)));
                modelMs = nowMs;
            }
        };

        for (bool running = true; running;) {
            // If the hang-up became due without a queued answer to carry it, no notice will come
            // on the hang-up pipe, so the loop ends here.
            if (ecu.hangupDue() && !hangupScheduled)
                break; // hung up with nothing left to send
            pollfd fds[5];
            int n = 0;
            // The first three entries always sit at indices 0, 1 and 2; the watch and standard
            // input follow only when present.
            fds[n++] = {master, POLLIN, 0};
            fds[n++] = {g_signalPipe[0], POLLIN, 0};
            fds[n++] = {hangupPipe[0], POLLIN, 0};
            const int watchIndex = watch >= 0 ? n : -1;
            if (watch >= 0)
                fds[n++] = {watch, POLLIN, 0};
            const int stdinIndex = stdinOpen ? n : -1;
            if (stdinOpen)
                fds[n++] = {STDIN_FILENO, POLLIN, 0};

            // The 100 ms timeout keeps the model advancing while the line is idle; EINTR from a
            // signal falls through to the signal pipe check.
            if (poll(fds, nfds_t(n), 100) < 0 && errno != EINTR) {
                std::perror("qndiag-sim: poll");
                exitCode = 1;
                break;
            }
            advanceModel();

            // Any signal byte ends the loop with exit code 0.
            if (fds[1].revents)
                break;
            if (fds[2].revents)
                break; // the last answer before the hang-up has gone out

            // What the tool wrote is read before the session check, and answered after it: a
            // close and reopen seen by the check may have come before these bytes (then they are
            // the new session's first request and must be answered) or after them (then a later
            // check cancels their answer, which belongs to the closed session). Checking first and
            // reading second would let the tool reopen and send in between, and the new session's
            // answer would be cancelled by the next check.
            QByteArray incoming;
            // Reads until the non-blocking master reports nothing left (or an error), gathering
            // all waiting bytes into one feed.
            if (fds[0].revents & POLLIN) {
                char buf[512];
                for (;;) {
                    const ssize_t r = read(master, buf, sizeof buf);
                    if (r <= 0)
                        break;
                    incoming.append(buf, qsizetype(r));
                }
            }

            if (watchIndex >= 0 && sessionChanged(watch)) {
                // A new session starts clean: no half request, no answer meant for the last one.
                // A fragment of the old session that arrives with the new request is skipped by
                // the responder's resynchronisation on the checksum.
                ecu.dropPartial();
                // Drops queued and in-progress answers of the old session.
                writer.cancel();
                // Resets the line time so the new session's first answer does not wait behind
                // cancelled ones.
                lineFreeNs = 0;
                // Discards answer bytes the writer already put on the line that the previous
                // session never read.
                tcflush(slave, TCIFLUSH);
                // Clears exclusive mode that the previous session may have set, so the next open
                // of the device is not refused.
                ioctl(slave, TIOCNXCL);
            }

            if (!incoming.isEmpty()) {
                const int64_t now = monoNs();
                // A real request arrives in one burst; a fragment left for long is line noise.
                if (ecu.hasPartial() && now - lastByteNs > 100000000)
                    ecu.dropPartial();
                lastByteNs = now;
                // The delay in force before this feed applies to all of its answers.
                const int64_t extraNs = int64_t(ecu.faults().delayMs) * 1000000;
                // Only the feed that turns hangupDue from false to true attaches the hang-up to an
                // answer.
                const bool hangupBefore = ecu.hangupDue();
                const std::vector<SimAnswer> answers = ecu.feedFrames(incoming);
                for (size_t i = 0; i < answers.size(); ++i) {
                    const SimAnswer &a = answers[i];
                    // Example at 9600 baud with a 5-byte request and no delay: the answer starts
                    // 5.2 ms after the read, the request's own wire time, unless the previous
                    // answer is still on the line.
                    int64_t start = now + extraNs + (opt.pacing ? a.requestLength * byteNs : 0);
                    start = std::max(start, lineFreeNs);
                    lineFreeNs = start + (opt.pacing ? int64_t(a.bytes.size()) * byteNs : 0);
                    const bool last = i + 1 == answers.size();
                    // The hang-up rides on the last answer of the batch, so every answer of this
                    // feed goes out first.
                    const bool hangupAfter = last && !hangupBefore && ecu.hangupDue();
                    hangupScheduled = hangupScheduled || hangupAfter;
                    writer.push({a.bytes, start, hangupAfter});
                }
            } else if (!(fds[0].revents & POLLIN) && (fds[0].revents & (POLLHUP | POLLERR))) {
                // Cannot happen while our own slave descriptor is open; do not spin if it does.
                usleep(10000);
            }

            // A read may hold several lines or a part of one; an unfinished line waits in
            // stdinLine. After quit or hangup the remaining lines are left unread.
            if (stdinIndex >= 0 && fds[stdinIndex].revents) {
                char buf[512];
                const ssize_t r = read(STDIN_FILENO, buf, sizeof buf);
                if (r <= 0) {
                    // End of input or a read error only stops polling standard input.
                    stdinOpen = false; // no more commands; keep serving
                } else {
                    stdinLine.append(buf, size_t(r));
                    size_t nl;
                    while (running && (nl = stdinLine.find('\n')) != std::string::npos) {
                        const std::string line = stdinLine.substr(0, nl);
                        stdinLine.erase(0, nl + 1);
                        running = runCommand(line, ecu);
                    }
                }
            }
        }
    }

    // Let the tool read what was sent before the line goes away (closing the line would throw it
    // away). Bytes written to the master reach the line's queue asynchronously; a poll on the line
    // first completes that hand-over, so that an empty queue really means that the tool has read
    // everything. The bound only matters for a tool that stopped reading.
    for (int waited = 0; waited < 3000; waited += 5) {
        // Polls at most 600 times, 5 ms apart, so about 3 s; a zero-timeout poll on the slave
        // first completes the hand-over of bytes written to the master.
        pollfd line{slave, POLLIN, 0};
        poll(&line, 1, 0);
        int queued = 0;
        // FIONREAD on the slave counts the bytes the tool has not yet read; an ioctl error also
        // ends the wait.
        if (ioctl(slave, FIONREAD, &queued) != 0 || queued == 0)
            break;
        usleep(5000);
    }
    // Hang up: the tool sees the line go away.
    close(slave);
    // With both descriptors closed, the tool's next read sees the line gone.
    close(master);
    // Removed only if it still points to this simulator's device, so a link made by another
    // instance is left.
    if (!opt.link.empty() && linkPointsTo(opt.link, ptyPath))
        unlink(opt.link.c_str());
    // 0 unless poll failed.
    return exitCode;
}

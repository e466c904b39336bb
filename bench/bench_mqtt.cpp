// What: qndiag-cli's telemetry with the broker away, in virtual time: every answer of the real
// decoder's live values becomes a live message (JSON) and waits in the broker link's queue, which
// keeps the newest 10,000 and drops the oldest. Figures: the CPU per answer of the telemetry alone
// (JSON and queue), and the resident memory as the answers go far past the bound, which must stay
// flat once the queue is full.
// Targets: well under the 0.02 ms that 10 % of an answer's CPU in the monitor comes to; memory flat
// past 10,000 messages.
// Usage: bench_mqtt

#include "MqttLink.h"
#include "Output.h"
#include "Telemetry.h"
#include "records/Config_Record.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace {

// A broker that never answers.
class Away final : public qn::cli::BrokerSession {
public:
    void open(const QString &, const QByteArray &) override {}
    Handed publish(uint64_t, const QString &, const QByteArray &, int, bool) override { return Handed::Refused; }
    bool drained() const override { return true; }
    void close() override {}
};

double residentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qn::VirtualClock clock;
    qn::STS_Record settings;
    settings.Run_App = true;
    settings.Language = QStringLiteral("English");
    qn::Language english(settings, QString(), QStringLiteral("en"));
    const qn::Language::Session session(english);
    qn::Config_Record config;
    config.CAR_Numder = QStringLiteral("QN 2026");
    qn::LiveTable live;
    qn::cli::MqttLink link(qn::cli::MqttLink::Deps{clock, [] { return std::make_unique<Away>(); },
                                                   [](const QString &) {}, QStringLiteral("away"), 0,
                                                   qn::cli::MqttLink::DefaultCapacity, {}});
    qn::cli::Telemetry telemetry(
        qn::cli::Telemetry::Deps{clock, link, config, english, QStringLiteral("fleet"), 0});
    telemetry.linkUp(435, qn::cli::liveValueNames(english));

    const int total = 60000;
    std::printf("answers  queued  dropped  resident MB\n");
    const double before = residentMb();
    double cpu = 0;
    for (int i = 1; i <= total; ++i) {
        // Values that change with every answer, as a running engine's do.
        for (int v = 1; v <= qn::LiveCount; ++v)
            live.setValue(v, (i * 37 + v * 101) % 9000);
        const double t0 = cpuMs();
        telemetry.answer(i * 125, QDateTime::currentDateTimeUtc(), qn::cli::liveValueTexts(live));
        cpu += cpuMs() - t0;
        clock.advance(125);
        if (i % 10000 == 0 || i == 5000)
            std::printf("%7d  %6zu  %7llu  %.1f\n", i, link.queued(), (unsigned long long)link.dropped(), residentMb());
    }
    std::printf("telemetry with the broker away: %.4f ms CPU per answer (value texts, JSON, queue)\n", cpu / total);
    std::printf("resident memory: %.1f MB before, %.1f MB with the queue full\n", before, residentMb());
    return 0;
}

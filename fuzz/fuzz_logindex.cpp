// Any bytes as a vehicle's log index and as the log catalogue (split at the first zero byte): the
// logger's lookups on the parsed files, then one start of logging over them. Besides not crashing
// or hanging on absurd counts and names, the logger must stay inside its Log folder, and the files
// it rewrites must list the data file it writes to.

#include "config/DataLog.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/TTimer.h"
#include "records/Config_Record.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray index = split < 0 ? bytes : bytes.left(split);
    const QByteArray catalogue = split < 0 ? QByteArray() : bytes.mid(split + 1);

    // The lookups on their own.
    for (const QByteArray &file : {index, catalogue}) {
        const qn::IniFile ini = qn::IniFile::parse(file);
        for (const QString &section : ini.sections()) {
            const int n = qn::DataLog::listLength(ini, section);
            if (n < 0 || n > 1000000)
                std::abort();
        }
        (void)qn::DataLog::parseDateTime(ini.readString(QStringLiteral("LOG"), QStringLiteral("DateTime"), QString()));
    }

    // One start of logging over them.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Log"));
    QDir().mkpath(log);
    if (!writeAll(log + QStringLiteral("/AB123.log"), index) || !writeAll(log + QStringLiteral("/fuzz v2.11.log"), catalogue))
        return 0;
    qn::VirtualClock timers;
    const qn::FixedClock clock(QDateTime(QDate(2021, 6, 10), QTime(14, 5, 0)));
    qn::STS_Record sts;
    sts.Run_App = true;
    sts.LOG_Active = true;
    qn::Config_Record config;
    config.CAR_Numder = QStringLiteral("AB123");
    qn::LiveTable live;
    qn::Language language(sts, dir.filePath(QStringLiteral("Language")), QStringLiteral("en"));
    qn::DataLog logger(qn::DataLog::Deps{timers, clock, sts, config, live, language, log, QStringLiteral("fuzz"),
                                         QStringLiteral("2.11")});
    logger.LogStep();
    if (logger.recordsWritten() != 1)
        std::abort(); // the folder is writable: a record must be on disk
    const QString written = QFileInfo(logger.currentFile()).fileName();
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (!it.next().startsWith(log + QLatin1Char('/')))
            std::abort();
    auto lists = [&written](const qn::IniFile &ini, const QString &section) {
        for (int n = 1; n <= qn::DataLog::listLength(ini, section); ++n)
            if (ini.readString(section, QStringLiteral("Name_%1").arg(n), QString()) == written)
                return true;
        return false;
    };
    if (!lists(qn::IniFile::load(log + QStringLiteral("/AB123.log")), QStringLiteral("FILE")) ||
        !lists(qn::IniFile::load(log + QStringLiteral("/fuzz v2.11.log")), QStringLiteral("AB123")))
        std::abort();
    return 0;
}

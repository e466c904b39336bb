#include "config/DataLog.h"

#include "config/FuelCalc.h"
#include "platform/Clock.h"
#include "platform/FileChecks.h"
#include "platform/FolderLock.h"
#include "platform/IniFile.h"
#include "platform/OutsideFile.h"
#include "platform/SafeName.h"
#include "records/Config_Record.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace qn {

namespace {

const QString LOG = QStringLiteral("LOG");
const QString CAP = QStringLiteral("CAP");
const QString GEN = QStringLiteral("GEN");
const QString CFG = QStringLiteral("CFG");
const QString FILE_ = QStringLiteral("FILE");
const QString Countner = QStringLiteral("Countner");
const QString Noname = QStringLiteral("Noname");

// A vehicle's data files, or the vehicles of the catalogue, beyond this are not ours: a real log
// begins a few files a day for decades before it gets there. A list that is full is set aside and
// begun anew, so that a new file is always listed where the next check looks for it.
constexpr int MaxListed = 50000;
constexpr int MaxIntervalMs = 24 * 3600 * 1000;

QString nameKey(int n) { return QStringLiteral("Name_%1").arg(n); }

QDateTime toSeconds(const QDateTime &t)
{
    QDateTime s = t;
    s.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return s;
}

// A single-byte header field: Latin-1, padded with blanks on the right or cut to its width.
QByteArray field(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true).toLatin1();
}

bool listed(const IniFile &ini, const QString &section, int count, const QString &name)
{
    for (int n = 1; n <= count; ++n)
        if (ini.readString(section, nameKey(n), QString()) == name)
            return true;
    return false;
}

bool syncToDisk(QFile &f) { return f.flush() && ::fsync(f.handle()) == 0; }

} // namespace

DataLog::DataLog(Deps deps) : m_d(std::move(deps)) {}

DataLog::~DataLog() = default;

QString DataLog::descriptionPath() const
{
    return m_d.logFolder + QLatin1Char('/') + m_d.programName + QStringLiteral(" v") + m_d.version + QStringLiteral(".cfg");
}

QString DataLog::catalogPath() const
{
    return m_d.logFolder + QLatin1Char('/') + m_d.programName + QStringLiteral(" v") + m_d.version + QStringLiteral(".log");
}

QString DataLog::indexPath(const QString &vehicle) const
{
    return m_d.logFolder + QLatin1Char('/') + vehicle + QStringLiteral(".log");
}

QString DataLog::vehicleName(const QString &carNumber)
{
    QString name = safeFileName(carNumber, Noname);
    // The name is a catalogue section as well: brackets would end its header early.
    name.replace(QLatin1Char('['), QLatin1Char('_')).replace(QLatin1Char(']'), QLatin1Char('_'));
    return name;
}

QString DataLog::vehicleOf(const QString &carNumber) const
{
    QString name = vehicleName(carNumber);
    // The catalogue's own list ("CFG") and its file: a car numbered so gets a name beside them,
    // so that its entries never land in the list of cars and its index is never the catalogue.
    const QString catalogue = m_d.programName + QStringLiteral(" v") + m_d.version;
    if (name.compare(QLatin1String("CFG"), Qt::CaseInsensitive) == 0 || name.compare(catalogue, Qt::CaseInsensitive) == 0)
        name += QLatin1Char('_');
    return name;
}

QString DataLog::dateTimeText(const QDateTime &t) { return t.toString(QStringLiteral("yyyy.MM.dd HH_mm_ss")); }

QDateTime DataLog::parseDateTime(const QString &text)
{
    return QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy.MM.dd HH_mm_ss"));
}

int DataLog::listLength(const IniFile &ini, const QString &section)
{
    int last = 0;
    for (const auto &[key, value] : ini.entries(section)) {
        if (!key.startsWith(QLatin1String("Name_"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int n = key.mid(5).toInt(&ok);
        if (ok && n >= 1 && n <= MaxListed && key.mid(5) == QString::number(n))
            last = std::max(last, n);
    }
    return last;
}

bool DataLog::indexedDataFiles(const QString &indexPath, QStringList &paths)
{
    paths.clear();
    const IniFile ini = IniFile::load(indexPath);
    if (ini.damaged() || !ini.hasSection(FILE_))
        return false;
    const QFileInfo index(indexPath);
    const QDir vehicle(index.absoluteDir().filePath(index.completeBaseName()));
    static const QRegularExpression month(QStringLiteral("(\\d{4}\\.\\d{2})\\.\\d{2} \\d{2}_\\d{2}"));
    const int files = listLength(ini, FILE_);
    for (int n = 1; n <= files; ++n) {
        const QString name = ini.readString(FILE_, nameKey(n), QString());
        // The index is outside input: a name is one file of the vehicle's folder, nothing else.
        if (name.isEmpty() || !isSafeFileName(name))
            continue;
        const QRegularExpressionMatch m = month.match(name);
        if (m.hasMatch()) {
            paths << vehicle.filePath(m.captured(1) + QLatin1Char('/') + name);
            continue;
        }
        // A name without its date: looked for in the vehicle's month folders.
        for (const QString &folder : vehicle.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (QFileInfo(vehicle.filePath(folder + QLatin1Char('/') + name)).isFile()) {
                paths << vehicle.filePath(folder + QLatin1Char('/') + name);
                break;
            }
    }
    return true;
}

QByteArray DataLog::header(int frequency, const QDateTime &begun, const Config_Record &c)
{
    QByteArray h;
    h.reserve(HeaderLength);
    h += QString::number(frequency).rightJustified(3, QLatin1Char(' '), true).toLatin1();
    h += begun.toString(QStringLiteral("yyyy.MM.dd")).toLatin1();
    h += begun.toString(QStringLiteral("HH_mm")).toLatin1();
    h += field(c.ECU_Name, 16);
    h += field(c.ECU_Date, 10);
    h += field(c.ECU_Version, 4);
    return h.leftJustified(HeaderLength, ' ', true);
}

QByteArray DataLog::record(const LiveTable &live)
{
    QByteArray r(RecordLength, '\0');
    for (int i = 1; i <= Values; ++i) {
        int32_t v = live.value(i);
        if (i == LV_WorkOnGas || i == LV_WorkOnDiesel)
            v /= 100; // hours without decimals
        const uint16_t low = uint16_t(uint32_t(v) & 0xFFFF);
        r[2 * (i - 1)] = char(low & 0xFF);
        r[2 * (i - 1) + 1] = char(low >> 8);
    }
    return r;
}

void DataLog::setRecording(bool on)
{
    if (on == m_recording)
        return;
    m_recording = on;
    if (onRecording)
        onRecording(on);
}

void DataLog::fail(const QString &path, const QString &reason, const QString &key)
{
    m_failed = true;
    m_stepFailed = true;
    setRecording(false);
    if (m_reported)
        return;
    m_reported = true;
    if (onError) {
        QString text = m_d.language.text(key) + QLatin1Char(' ') + path;
        if (!reason.isEmpty())
            text += QStringLiteral(": ") + reason;
        onError(text);
    }
}

bool DataLog::save(const IniFile &ini, const QString &path)
{
    QString error;
    if (ini.save(path, &error))
        return true;
    fail(path, error);
    return false;
}

void DataLog::LogStep()
{
    if (m_d.settings.LOG_Active) {
        StartOrContinueLog();
    } else {
        StopLog();
        m_lock.reset(); // switched off: another program may log here now
    }
}

bool DataLog::claimFolder(QString *reason)
{
    if (m_lock)
        return true;
    if (!QDir().mkpath(m_d.logFolder)) {
        if (reason)
            *reason = QString();
        return false;
    }
    auto lock = std::make_unique<FolderLock>(m_d.logFolder, QLatin1String(FolderLockName));
    if (!lock->locked()) {
        if (reason)
            *reason = lock->reason();
        m_lockHolder = lock->holderPid();
        return false;
    }
    m_lock = std::move(lock);
    return true;
}

void DataLog::releaseFolder()
{
    if (!running())
        m_lock.reset();
}

void DataLog::StartOrContinueLog()
{
    if (m_timer && m_timer->enabled())
        return; // the period has not passed yet
    m_stepFailed = false;
    if (!m_timer) {
        start();
        return;
    }
    if (m_failed || NeedNewFile()) {
        // After a file error the whole start is tried again: folders, side files, data file.
        StopLog();
        start();
        return;
    }
    append();
}

void DataLog::StopLog()
{
    if (!m_timer)
        return;
    m_timer.reset();
    setRecording(false);
}

void DataLog::start()
{
    const int frequency = m_d.settings.LOG_Frequency;
    m_tag = frequency;
    m_timer = std::make_unique<TTimer>(m_d.timers, int(std::clamp<int64_t>(int64_t(frequency) * 1000, 1000, MaxIntervalMs)));
    TTimer *t = m_timer.get();
    t->onTimer = [t] { t->setEnabled(false); };
    t->setEnabled(true);

    // Tried again every period while another program logs into the folder.
    QString reason;
    m_lockHolder = 0;
    if (!claimFolder(&reason)) {
        if (m_lockHolder > 0)
            fail(m_d.logFolder, QStringLiteral("PID %1").arg(m_lockHolder), QStringLiteral("MSG_Log_Folder_In_Use"));
        else
            fail(m_d.logFolder, reason);
        return;
    }
    if (!QFileInfo::exists(descriptionPath()))
        writeDescription();

    if (m_d.config.CAR_Numder.isEmpty())
        m_d.config.CAR_Numder = Noname;
    m_vehicle = vehicleOf(m_d.config.CAR_Numder);

    const QDateTime now = toSeconds(m_d.clock.now());
    const QString month = m_d.logFolder + QLatin1Char('/') + m_vehicle + QLatin1Char('/') + now.toString(QStringLiteral("yyyy.MM"));
    if (!QDir().mkpath(month)) {
        fail(month, QString());
        return;
    }
    m_path = month + QLatin1Char('/') + m_vehicle + QLatin1Char(' ') + now.toString(QStringLiteral("yyyy.MM.dd")) +
             QLatin1Char(' ') + now.toString(QStringLiteral("HH_mm")) + QStringLiteral(".osc");
    m_begun = now;
    if (NeedNewFile()) {
        m_path = distinctPath(m_path);
        const QString fileName = QFileInfo(m_path).fileName();
        if (!updateCatalog(m_vehicle, fileName) || !writeIndex(m_vehicle, fileName) || !createDataFile())
            return;
    }
    append();
}

bool DataLog::NeedNewFile()
{
    // The car the ECU reports now: after a reconnect to another car its records must not go on
    // into the first car's file, nor may the first car's index be touched.
    if (vehicleOf(m_d.config.CAR_Numder) != m_vehicle)
        return true;
    const QString path = indexPath(m_vehicle);
    if (!QFileInfo::exists(path))
        return true;
    if (m_d.settings.LOG_Frequency != m_tag)
        return true;
    IniFile ini = IniFile::load(path);
    if (ini.readInteger(LOG, QStringLiteral("Frequency"), -1) != m_tag)
        return true;

    const QDateTime previous = parseDateTime(ini.readString(LOG, QStringLiteral("DateTime"), QString()));
    const QDateTime now = toSeconds(m_d.clock.now());
    ini.writeString(LOG, QStringLiteral("DateTime"), dateTimeText(now));
    bool need;
    if (!previous.isValid() || previous > now || previous.secsTo(now) > m_d.settings.LOG_Range) {
        // Nothing to compare with (missing, garbled, or a clock that went back), or a long pause.
        need = true;
    } else {
        const QString name = ini.readString(FILE_, nameKey(listLength(ini, FILE_)), QString());
        const QString candidate = QFileInfo(m_path).path() + QLatin1Char('/') + name;
        const QFileInfo info(candidate);
        if (isSafeFileName(name) && info.isFile() && info.size() >= HeaderLength) {
            m_path = candidate;
            need = false;
        } else {
            ini.writeInteger(LOG, QStringLiteral("Frequency"), -1);
            need = true;
        }
    }
    save(ini, path);
    return need;
}

QString DataLog::distinctPath(const QString &path) const
{
    if (!QFileInfo::exists(path))
        return path;
    // A file begun in the same minute (a frequency change, a restart): never overwrite its records.
    const QString base = path.chopped(4); // ".osc"
    for (int n = 2; n < 1000; ++n) {
        const QString candidate = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".osc");
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return base + QLatin1Char('-') + QString::number(m_d.clock.now().toMSecsSinceEpoch()) + QStringLiteral(".osc");
}

bool DataLog::writeDescription()
{
    if (!QDir().mkpath(m_d.logFolder)) {
        fail(m_d.logFolder, QString());
        return false;
    }
    IniFile ini;
    ini.writeString(LOG, QStringLiteral("Type"), QStringLiteral("SmallInt"));
    ini.writeString(LOG, QStringLiteral("Range_Min"), QStringLiteral("-32767"));
    ini.writeString(LOG, QStringLiteral("Range_Max"), QStringLiteral("32767"));
    ini.writeString(LOG, QStringLiteral("Quantity_Byte"), QStringLiteral("2"));
    ini.writeString(LOG, QStringLiteral("Quantity_GEN"), QStringLiteral("24"));
    ini.writeInteger(CAP, QStringLiteral("Length"), HeaderLength);
    ini.writeInteger(CAP, QStringLiteral("Frequency"), 3);
    ini.writeInteger(CAP, QStringLiteral("File_Date"), 10);
    ini.writeInteger(CAP, QStringLiteral("File_Time"), 5);
    ini.writeInteger(CAP, QStringLiteral("ECU_Name"), 16);
    ini.writeInteger(CAP, QStringLiteral("ECU_Date"), 10);
    ini.writeInteger(CAP, QStringLiteral("ECU_Version"), 4);
    {
        Language::Session session(m_d.language);
        const bool perHundredKm = consumptionPerHundredKm(m_d.config);
        for (int i = 1; i <= Values; ++i) {
            const QString n = QString::number(i);
            ini.writeString(GEN, n + QStringLiteral("_Name"), longName(i, m_d.language));
            ini.writeString(GEN, n + QStringLiteral("_Dim"), unitText(i, m_d.language, perHundredKm));
            const bool hours = i == LV_WorkOnGas || i == LV_WorkOnDiesel;
            ini.writeInteger(GEN, n + QStringLiteral("_Prec"), hours ? 0 : m_d.live[i].decimals);
        }
    }
    return save(ini, descriptionPath());
}

bool DataLog::loadSide(const QString &path, IniFile &ini)
{
    ini = IniFile::load(path);
    if (!ini.damaged())
        return true;
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        // A folder in the file's place is someone's: logging waits until it is gone.
        fail(path, readStatusText(ini.status()));
        return false;
    }
    return setAside(path, ini);
}

bool DataLog::setAside(const QString &path, IniFile &ini)
{
    QString error;
    const QString backup = keepAside(path, &error);
    if (backup.isEmpty()) {
        fail(path, error); // never written over
        return false;
    }
    if (onError)
        onError(m_d.language.text(QStringLiteral("MSG_File_Damaged_Kept")) + QLatin1Char(' ') + backup);
    ini = IniFile();
    return true;
}

bool DataLog::updateCatalog(const QString &vehicle, const QString &fileName)
{
    IniFile ini;
    if (!loadSide(catalogPath(), ini))
        return false;
    const bool full = (!ini.hasSection(vehicle) && listLength(ini, CFG) >= MaxListed) ||
                      (ini.hasSection(vehicle) && listLength(ini, vehicle) >= MaxListed);
    if (full && !setAside(catalogPath(), ini))
        return false;
    if (!ini.hasSection(vehicle)) {
        const int vehicles = listLength(ini, CFG);
        if (!listed(ini, CFG, vehicles, vehicle)) {
            ini.writeInteger(CFG, Countner, vehicles + 1);
            ini.writeString(CFG, nameKey(vehicles + 1), vehicle);
        }
        ini.writeInteger(vehicle, Countner, 0);
    }
    const int files = listLength(ini, vehicle);
    if (!listed(ini, vehicle, files, fileName)) {
        ini.writeInteger(vehicle, Countner, files + 1);
        ini.writeString(vehicle, nameKey(files + 1), fileName);
    }
    return save(ini, catalogPath());
}

bool DataLog::writeIndex(const QString &vehicle, const QString &fileName)
{
    const Config_Record &c = m_d.config;
    const QString path = indexPath(vehicle);
    IniFile ini;
    if (!loadSide(path, ini))
        return false;
    if (listLength(ini, FILE_) >= MaxListed && !setAside(path, ini))
        return false;
    ini.writeInteger(LOG, QStringLiteral("Frequency"), m_d.settings.LOG_Frequency);
    ini.writeString(LOG, QStringLiteral("DateTime"), dateTimeText(toSeconds(m_d.clock.now())));
    writeEcuSection(ini, c);
    const int files = listLength(ini, FILE_);
    if (!listed(ini, FILE_, files, fileName)) {
        ini.writeInteger(FILE_, Countner, files + 1);
        ini.writeInteger(FILE_, QStringLiteral("Frequency_%1").arg(files + 1), m_d.settings.LOG_Frequency);
        ini.writeString(FILE_, nameKey(files + 1), fileName);
    }
    writeConfigSection(ini, c);
    return save(ini, path);
}

bool DataLog::createDataFile()
{
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(m_path, f.errorString());
        return false;
    }
    const QByteArray h = header(m_tag, m_begun, m_d.config);
    errno = 0;
    if (f.write(h) != h.size() || !syncToDisk(f)) {
        // errno first: after a short write (the disk filled up during it) Qt has no reason.
        const QString reason = writeFailure(errno, m_path, f.errorString());
        f.close();
        QFile::remove(m_path); // no file without its whole header
        fail(m_path, reason);
        return false;
    }
    return true;
}

void DataLog::append()
{
    if (m_timer)
        m_timer->setEnabled(true);
    const QByteArray bytes = record(m_d.live);
    QFile f(m_path);
    // Unbuffered: a record that did not fit must not linger in a buffer, where it would stop the
    // torn part from being taken back.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
        fail(m_path, f.errorString());
        return;
    }
    qint64 size = f.size();
    if (size < HeaderLength) {
        fail(m_path, QString());
        return;
    }
    // A record torn by a crash or a full disk is dropped, so that the records stay in step.
    const qint64 whole = HeaderLength + (size - HeaderLength) / RecordLength * RecordLength;
    if (whole != size) {
        if (!f.resize(whole)) {
            fail(m_path, f.errorString());
            return;
        }
        size = whole;
        f.seek(size);
    }
    errno = 0;
    if (f.write(bytes) != bytes.size() || !syncToDisk(f)) {
        const QString reason = writeFailure(errno, m_path, f.errorString());
        f.resize(size);
        fail(m_path, reason);
        return;
    }
    ++m_records;
    m_failed = false;
    // On a nearly full disk a record may still fit where the index no longer does: the failure
    // stays reported until a whole period has been written without one.
    if (!m_stepFailed)
        m_reported = false;
    setRecording(true);
}

} // namespace qn

#pragma once
// The data log: while the link is up and logging is on, the first 24 live values are appended to a
// data file every LOG_Frequency seconds, so that a fitter can look back at what a car did last
// week. Files are kept per vehicle (by the car number stored in the ECU) and per month:
//
//   Log/<P> v<V>.cfg                    description: how to decode the data files (written once)
//   Log/<P> v<V>.log                    catalogue: the vehicles and their data files
//   Log/<C>.log                         vehicle index: last record, ECU identity, data files, and
//                                       the ECU configuration when the last file was begun
//   Log/<C>/yyyy.mm/<C> yyyy.mm.dd hh_nn.osc   data file: 48-byte header, then 48-byte records
//
// P is the program name, V its version, C the car number made safe for a path ("Noname" when the
// ECU has none). A data file has the layout of an oscilloscope recording, so both open the same
// way. Logging started again within LOG_Range seconds of the vehicle's last record continues its
// last data file; a longer pause, another frequency or a new month begins a new one. A new file
// never overwrites an existing one.
//
// One logger per Log folder: a second program that logs into the same folder would merge its
// records into the first one's data file. The folder's lock is taken when logging starts and held
// until logging is switched off; a folder in use is reported like a file that cannot be written.
//
// A file that cannot be written pauses logging (the link goes on): the failure is reported once,
// the recording marker goes off, and every period the logger tries again until writing works.
// Records are on disk when they are counted (flushed and synced), so a power cut loses at most the
// record being written.

#include "platform/TTimer.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qn {

class Clock;
class FolderLock;
class IniFile;
class Language;
class LiveTable;
struct Config_Record;
struct STS_Record;

class DataLog {
public:
    static constexpr int HeaderLength = 48;
    static constexpr int RecordLength = 48;
    static constexpr int Values = 24;

    struct Deps {
        TimerHost &timers;
        const Clock &clock;
        STS_Record &settings; // LOG_Active, LOG_Frequency, LOG_Range
        Config_Record &config; // car number ("Noname" when empty), identity, configuration
        const LiveTable &live;
        Language &language; // names and units in the description file
        QString logFolder;  // without a trailing separator; created when missing
        QString programName;
        QString version; // "2.11"
    };

    explicit DataLog(Deps deps);
    ~DataLog();
    DataLog(const DataLog &) = delete;
    DataLog &operator=(const DataLog &) = delete;

    // At the start of every dashboard refresh while the link is up: logs when logging is on, stops
    // otherwise.
    void LogStep();
    void StartOrContinueLog();
    void StopLog();
    // Whether logging has to begin a new data file; when it need not, the current path becomes the
    // vehicle's last data file.
    bool NeedNewFile();
    // Takes the Log folder's lock (making the folder when missing) unless this logger holds it.
    // False, with the reason, when another program logs there or the lock cannot be made.
    bool claimFolder(QString *reason = nullptr);
    // Gives the lock back while nothing is logged; the first record takes it again.
    void releaseFolder();
    // The process that held the folder at the last refused claim; 0 when none was known.
    qint64 folderHolder() const { return m_lockHolder; }
    static constexpr const char *FolderLockName = ".qndiag-log.lock";

    // The recording marker: on while records are written, off when logging stops or pauses.
    std::function<void(bool on)> onRecording;
    // A file could not be written (once, until a record has been written again).
    std::function<void(const QString &message)> onError;

    bool running() const { return m_timer != nullptr; }
    TTimer *timer() const { return m_timer.get(); }
    int timerTag() const { return m_tag; }
    const QString &currentFile() const { return m_path; }
    // Records on disk since the program started.
    int recordsWritten() const { return m_records; }
    // A file error keeps logging paused.
    bool paused() const { return m_failed; }

    // ---- file names and contents ----
    QString descriptionPath() const;
    QString catalogPath() const;
    QString indexPath(const QString &vehicle) const;
    // The car number as a name of files, folders and catalogue sections: the safe-name rule, no
    // brackets, "Noname" when nothing usable is left.
    static QString vehicleName(const QString &carNumber);
    // vehicleName, kept clear of the catalogue's own section and file names.
    QString vehicleOf(const QString &carNumber) const;
    // The 48 single-byte characters at the start of a data file.
    static QByteArray header(int frequency, const QDateTime &begun, const Config_Record &c);
    // 24 little-endian 16-bit values: the live values' low 16 bits, the operating times in hours.
    static QByteArray record(const LiveTable &live);
    // "yyyy.mm.dd hh_nn_ss" and back; an invalid QDateTime for anything else.
    static QString dateTimeText(const QDateTime &t);
    static QDateTime parseDateTime(const QString &text);
    // Number of the last "Name_<n>" key of a section: the list is read from the names present, so a
    // count that is missing, negative or absurd loses no entry and costs no long loop.
    static int listLength(const IniFile &ini, const QString &section);
    // The data files a vehicle index names, as paths in the vehicle's folder beside it
    // (<car>/<yyyy.mm>/<name>), in the index's order. A name that would leave that folder is left
    // out. False when the file is no readable vehicle index (it has no list of data files).
    static bool indexedDataFiles(const QString &indexPath, QStringList &paths);

private:
    void start();
    void append();
    bool writeDescription();
    bool updateCatalog(const QString &vehicle, const QString &fileName);
    bool writeIndex(const QString &vehicle, const QString &fileName);
    // Reads a side file (index, catalogue). One that cannot be read whole (too large, no regular
    // file, garbage) is set aside under a free backup name, said once, and begun anew; false when
    // it cannot be set aside, since it is never written over.
    bool loadSide(const QString &path, IniFile &ini);
    bool setAside(const QString &path, IniFile &ini);
    bool createDataFile();
    QString distinctPath(const QString &path) const;
    bool save(const IniFile &ini, const QString &path);
    void fail(const QString &path, const QString &reason,
              const QString &key = QStringLiteral("MSG_Cannot_Save_File"));
    void setRecording(bool on);

    Deps m_d;
    std::unique_ptr<FolderLock> m_lock;
    std::unique_ptr<TTimer> m_timer;
    int m_tag = 0;
    QString m_path;
    QString m_vehicle;
    QDateTime m_begun;
    int m_records = 0;
    qint64 m_lockHolder = 0; // the process that logs into the folder, when another one does
    bool m_failed = false;
    bool m_stepFailed = false; // something failed in the period being written
    bool m_reported = false;
    bool m_recording = false;
};

} // namespace qn

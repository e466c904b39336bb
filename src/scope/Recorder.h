#pragma once
// Recording live values to an oscilloscope file: one sample of all 24 channels per decoded
// live-data answer, collected in a buffer of 2400 words (100 records) that is appended to the file
// block by block. The first block creates the file with its header, whose period field is the mean
// sample period of that block. The window's oscilloscopes and qndiag-cli --record both record
// through this unit.
//
// The recording's file may vanish while it runs (deleted, its folder removed, or removed and made
// again). Samples are never dropped for that: they stay in the buffer until a new file can be
// made beside where the old one was, and the recording goes on there (onFileChanged says so).

#include "platform/FileChecks.h"
#include "records/TraceFormat.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qn {

class LiveTable;
class Clock;
struct Config_Record;

class Recorder {
public:
    static constexpr size_t BlockWords = 2400; // 100 standard records
    // The lock file that keeps a second recorder out of the folder a recording goes into.
    static constexpr const char *FolderLockName = ".qndiag-recording.lock";

    struct Deps {
        const Clock &clock;
        Config_Record &config;
        const LiveTable &live;
    };
    explicit Recorder(Deps deps);

    // The sample of channel n (1..24) for a live value: its low 16 bits, taken as signed; the two
    // operating-time counters (23 and 24) are divided by 100 first, truncated toward zero.
    static int16_t sampleOf(int channel, int32_t value);
    // The file a recording started at `at` gets in folder: car number, blank, "yyyy.mm.dd", blank,
    // "hh_nn_ss", ".osc". The car number passes the safe-name helper ("Noname" when nothing usable
    // is left).
    static QString fileNameFor(const QString &folder, const QString &carNumber, const QDateTime &at);
    // path itself when no file is there, otherwise the first free "name (n).osc".
    static QString freeName(const QString &path);

    // Starts a recording in folder under the rule's name (an empty car number becomes "Noname",
    // also in the configuration record). A file already there is never written into: the name
    // gets a number instead.
    void startInFolder(const QString &folder);
    // Starts a recording into this file, which the caller has chosen and checked is free. Should
    // another file take the name before the first block, the name gets a number instead.
    void startInFile(const QString &path);
    // The recording flag goes down; buffer and file stay for the save or the discard.
    void stop() { m_recording = false; }
    bool recording() const { return m_recording; }

    // One sample per channel from the live-value table, appended to the buffer; a full block is
    // flushed first. A block that cannot be written stays in the buffer with every later sample,
    // the failure is reported once (onWriteError) and the next sample tries again.
    std::array<int16_t, StandardChannels> takeSample();
    // Appends everything buffered to the file, creating it with its header first. When the file
    // this recording made is no longer there (or another file has its name), a new file is made:
    // in folder mode named by the rule at this moment, otherwise under the name given at the
    // start (numbered if taken). False with the reason in error when no file can be made or
    // written (the folder is gone, the disk is full); the buffer is then kept.
    bool flush(QString *error = nullptr);
    // Deletes the files this recording created (a declined save) and drops the buffer; a
    // recording that goes on afterwards (the program is closing) writes nothing more. A file
    // that has since been replaced by another one is not touched.
    void discard();
    bool discarded() const { return m_discarded; }

    const QString &fileName() const { return m_file; }
    // A file has been made for this recording (it may have been made anew since).
    bool fileCreated() const { return !m_made.empty(); }
    size_t bufferedWords() const { return m_buffer.size(); }
    // Samples taken but not yet in a file.
    int64_t bufferedSamples() const { return int64_t(m_buffer.size()) / StandardChannels; }
    const QDateTime &startTime() const { return m_start; }
    int64_t samplesTaken() const { return m_samples; }

    std::function<void(const QString &error)> onWriteError;

    // The recording went on in another file than fileName() gave before.
    struct FileChange {
        QString previous;
        QString current;
        // Samples that had been written to previous, which is no longer there (deleted, moved or
        // its folder removed); 0 when previous was never made (another file took its name first).
        int64_t samplesInPrevious = 0;
    };
    std::function<void(const FileChange &change)> onFileChanged;

private:
    void begin();
    bool ownFileIsThere() const;

    Deps m_deps;
    bool m_recording = false;
    bool m_folderMode = true;
    QString m_requested; // the folder (folder mode) or the file given at the start
    bool m_created = false;
    std::optional<FileStamp> m_stamp; // of the file made, as the last write left it
    int64_t m_period = -1;                  // the header's period once the first block is written
    int64_t m_samplesInFile = 0;            // written to the current file
    struct Made {
        QString path;
        std::optional<FileStamp> stamp;
    };
    std::vector<Made> m_made; // every file this recording made
    bool m_continuing = false; // the file made is gone; the next one carries on
    FileChange m_lost;         // that file, until the next one is made
    bool m_failing = false; // a write failed and has not succeeded since
    bool m_discarded = false;
    QString m_file;
    QDateTime m_start;
    std::vector<int16_t> m_buffer;
    int64_t m_samples = 0;
};

} // namespace qn

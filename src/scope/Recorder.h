#pragma once
// Recording live values to an oscilloscope file: one sample of all 24 channels per decoded
// live-data answer, collected in a buffer of 2400 words (100 records) that is appended to the file
// block by block. The first block creates the file with its header, whose period field is the mean
// sample period of that block. The window's oscilloscopes and qndiag-cli --record both record
// through this unit.

#include "scope/TraceFormat.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qn {

class LiveTable;
class Clock;
struct Config_Record;

class Recorder {
public:
    static constexpr size_t BlockWords = 2400; // 100 standard records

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
    // Starts a recording into exactly this file, which the caller has chosen and checked is free.
    void startInFile(const QString &path);
    // The recording flag goes down; buffer and file stay for the save or the discard.
    void stop() { m_recording = false; }
    bool recording() const { return m_recording; }

    // One sample per channel from the live-value table, appended to the buffer; a full block is
    // flushed first. A block that cannot be written stays in the buffer with every later sample,
    // the failure is reported once (onWriteError) and the next sample tries again.
    std::array<int16_t, StandardChannels> takeSample();
    // Appends everything buffered to the file, creating it with its header first. False with the
    // reason in error when the file cannot be created or written; the buffer is then kept.
    bool flush(QString *error = nullptr);
    // Deletes the file if this recording created it (a declined save) and drops the buffer; a
    // recording that goes on afterwards (the program is closing) writes nothing more.
    void discard();
    bool discarded() const { return m_discarded; }

    const QString &fileName() const { return m_file; }
    bool fileCreated() const { return m_created; }
    size_t bufferedWords() const { return m_buffer.size(); }
    const QDateTime &startTime() const { return m_start; }
    int64_t samplesTaken() const { return m_samples; }

    std::function<void(const QString &error)> onWriteError;

private:
    void begin();

    Deps m_deps;
    bool m_recording = false;
    bool m_renameOnClash = true;
    bool m_created = false;
    bool m_failing = false; // a write failed and has not succeeded since
    bool m_discarded = false;
    QString m_file;
    QDateTime m_start;
    std::vector<int16_t> m_buffer;
    int64_t m_samples = 0;
};

} // namespace qn

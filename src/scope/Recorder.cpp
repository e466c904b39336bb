/*
 * Takes one sample of every channel per call into a buffer and moves whole blocks of it into the
 * recording's file. A start call resets the state through begin and picks the name. takeSample
 * flushes a full buffer before adding to it. The first successful flush creates the file with its
 * header and later flushes append; each write refreshes the stamp so that a vanished or replaced
 * file is noticed. discard removes only files whose stamp still matches.
 */
#include "scope/Recorder.h"

#include "platform/Clock.h"
#include "platform/SafeName.h"
#include "records/Config_Record.h"
#include "records/LiveValues.h"
#include "scope/ScopeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace qn {

Recorder::Recorder(Deps deps) : m_deps(deps) { m_buffer.reserve(BlockWords); }

int16_t Recorder::sampleOf(int channel, int32_t value)
{
    // Division truncates toward zero, then the low 16 bits are kept: 123456 on channel 23 becomes
    // 1234, and 40000 on another channel becomes -25536.
    const int32_t v = (channel == 23 || channel == 24) ? value / 100 : value;
    return int16_t(uint16_t(uint32_t(v) & 0xFFFFu));
}

QString Recorder::fileNameFor(const QString &folder, const QString &carNumber, const QDateTime &at)
{
    const QString name = safeFileName(carNumber, QStringLiteral("Noname")) + QLatin1Char(' ') +
                         at.toString(QStringLiteral("yyyy.MM.dd")) + QLatin1Char(' ') +
                         at.toString(QStringLiteral("hh_mm_ss")) + QStringLiteral(".osc");
    return QDir(folder).filePath(name);
}

QString Recorder::freeName(const QString &path)
{
    // A symbolic link whose target is gone is not reported as existing, so it is tested on its own
    // and also counts as taken.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return path;
    const QString base = path.endsWith(QStringLiteral(".osc")) ? path.chopped(4) : path;
    // Numbering starts at 2 and runs until a name is free: with "x.osc" taken, it tries "x
    // (2).osc", then "x (3).osc".
    for (int n = 2;; ++n) {
        const QString candidate = base + QStringLiteral(" (%1).osc").arg(n);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

void Recorder::begin()
{
    m_recording = true;
    m_created = false;
    m_stamp.reset();
    m_period = -1;
    m_samplesInFile = 0;
    m_made.clear();
    m_continuing = false;
    m_failing = false;
    m_discarded = false;
    m_buffer.clear();
    m_samples = 0;
}

void Recorder::startInFolder(const QString &folder)
{
    begin();
    m_start = m_deps.clock.now();
    if (m_deps.config.CAR_Numder.isEmpty())
        m_deps.config.CAR_Numder = QStringLiteral("Noname");
    m_folderMode = true;
    m_requested = folder;
    // Only a first choice: the first flush passes the name through freeName again, in case another
    // file takes it meanwhile.
    m_file = freeName(fileNameFor(folder, m_deps.config.CAR_Numder, m_start));
}

void Recorder::startInFile(const QString &path)
{
    begin();
    m_start = m_deps.clock.now();
    if (m_deps.config.CAR_Numder.isEmpty())
        m_deps.config.CAR_Numder = QStringLiteral("Noname");
    m_folderMode = false;
    m_requested = path;
    m_file = path;
}

std::array<int16_t, StandardChannels> Recorder::takeSample()
{
    // While writes succeed, the buffer never grows past one block. After a failure it keeps
    // growing and every sample retries, but only the first failure after a success calls
    // onWriteError.
    if (m_buffer.size() >= BlockWords) {
        QString error;
        if (flush(&error)) {
            m_failing = false;
        } else if (!m_failing) {
            m_failing = true;
            if (onWriteError)
                onWriteError(error);
        }
    }
    std::array<int16_t, StandardChannels> s{};
    for (int c = 1; c <= StandardChannels; ++c)
        s[size_t(c - 1)] = sampleOf(c, m_deps.live.value(c));
    m_buffer.insert(m_buffer.end(), s.begin(), s.end());
    ++m_samples;
    return s;
}

bool Recorder::ownFileIsThere() const
{
    if (!QFileInfo::exists(m_file))
        return false;
    return !m_stamp || stampOf(m_file) == m_stamp;
}

bool Recorder::flush(QString *error)
{
    if (m_discarded) {
        // The user declined to keep this recording: what it still takes is not written.
        m_buffer.clear();
        return true;
    }
    if (m_file.isEmpty())
        return false;
    // Only a file already made is checked. With m_created false, the code below makes a new file
    // with a header, and m_lost keeps the old name and its sample count for the notice.
    if (m_created && !ownFileIsThere()) {
        // Deleted, moved away or its folder removed: what is kept goes into a new file.
        m_lost = FileChange{m_file, QString(), m_samplesInFile};
        m_continuing = true;
        m_created = false;
        m_stamp.reset();
        m_samplesInFile = 0;
    }
    QString target = m_file;
    QByteArray header;
    std::optional<FileChange> change;
    if (!m_created) {
        const QDateTime now = m_deps.clock.now();
        int64_t period = m_period;
        if (period < 0) {
            // The mean sample period of the first block: the time since the start over its records.
            const int64_t records = std::max<int64_t>(1, int64_t(m_buffer.size()) / StandardChannels);
            // For example, 100 records taken 5000 ms after the start give 50. The divisor is at
            // least 1, and the period is kept so every later file gets the same one.
            period = std::abs(m_start.msecsTo(now)) / records;
        }
        header = recordingHeader(period, now, m_deps.config);
        if (m_continuing)
            target = m_folderMode ? fileNameFor(m_requested, m_deps.config.CAR_Numder, now) : m_requested;
        target = freeName(target);
        const QString folder = QFileInfo(target).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            if (error)
                *error = QStringLiteral("the folder %1 is not there").arg(QDir::toNativeSeparators(folder));
            return false;
        }
        if (!appendBlock(target, m_buffer.data(), m_buffer.size(), header, error, &m_stamp))
            return false;
        m_period = period;
        m_created = true;
        m_made.push_back(Made{target, m_stamp});
        // A change is reported when the old file vanished (with its samples) or when its name was
        // taken before creation (with 0 samples).
        if (m_continuing || target != m_file) {
            change = m_continuing ? m_lost : FileChange{m_file, QString(), 0};
            change->current = target;
        }
        m_continuing = false;
        m_file = target;
    } else if (!appendBlock(target, m_buffer.data(), m_buffer.size(), header, error, &m_stamp)) {
        return false;
    }
    m_made.back().stamp = m_stamp; // as this block left it
    // Counted before the buffer is cleared; the callback runs last, once m_file already names the
    // new file.
    m_samplesInFile += bufferedSamples();
    m_buffer.clear();
    if (change && onFileChanged)
        onFileChanged(*change);
    return true;
}

void Recorder::discard()
{
    for (const Made &made : m_made) {
        // Only a file that is still as this recording left it: another file in its place is not ours.
        if (QFileInfo::exists(made.path) && (!made.stamp || stampOf(made.path) == made.stamp))
            QFile::remove(made.path);
    }
    m_made.clear();
    m_created = false;
    // Later flushes see this flag, drop the buffer and report success.
    m_discarded = true;
    m_buffer.clear();
}

} // namespace qn

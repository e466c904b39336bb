#include "scope/Recorder.h"

#include "config/Config_Record.h"
#include "data/LiveValues.h"
#include "platform/SafeName.h"
#include "platform/Clock.h"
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
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return path;
    const QString base = path.endsWith(QStringLiteral(".osc")) ? path.chopped(4) : path;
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
    m_renameOnClash = true;
    m_file = freeName(fileNameFor(folder, m_deps.config.CAR_Numder, m_start));
}

void Recorder::startInFile(const QString &path)
{
    begin();
    m_start = m_deps.clock.now();
    if (m_deps.config.CAR_Numder.isEmpty())
        m_deps.config.CAR_Numder = QStringLiteral("Noname");
    m_renameOnClash = false;
    m_file = path;
}

std::array<int16_t, StandardChannels> Recorder::takeSample()
{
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

bool Recorder::flush(QString *error)
{
    if (m_discarded) {
        // The user declined to keep this recording: what it still takes is not written.
        m_buffer.clear();
        return true;
    }
    if (m_file.isEmpty())
        return false;
    QByteArray header;
    if (!m_created) {
        // The mean sample period of the first block: the time since the start over its records.
        const QDateTime now = m_deps.clock.now();
        const int64_t records = std::max<int64_t>(1, int64_t(m_buffer.size()) / StandardChannels);
        const int64_t elapsed = std::abs(m_start.msecsTo(now));
        header = recordingHeader(elapsed / records, now, m_deps.config);
        if (m_renameOnClash)
            m_file = freeName(m_file);
    }
    if (!appendBlock(m_file, m_buffer.data(), m_buffer.size(), header, error))
        return false;
    m_created = true;
    m_buffer.clear();
    return true;
}

void Recorder::discard()
{
    if (m_created)
        QFile::remove(m_file);
    m_created = false;
    m_discarded = true;
    m_buffer.clear();
}

} // namespace qn

#pragma once
// Helpers for the oscilloscope tests: recording files written byte by byte, as a recorder or the
// data log of another program would leave them.

#include "scope/ScopeFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <functional>

namespace qn::test {

// A standard file: a header with the period field and `records` records whose word of channel c
// in record r is value(r, c) (r from 0, c from 1).
inline QByteArray standardFile(const QByteArray &periodField, int records,
                               const std::function<int16_t(int r, int c)> &value)
{
    QByteArray b = periodField.leftJustified(3, ' ', true);
    b += QByteArray("2021.03.0514_07QN-Sim ECU      2026-11-014.35");
    b = b.leftJustified(HeaderSize, ' ', true);
    for (int r = 0; r < records; ++r)
        for (int c = 1; c <= StandardChannels; ++c) {
            char w[2];
            qToLittleEndian<qint16>(value(r, c), w);
            b.append(w, 2);
        }
    return b;
}

// Record r of a file holds r in every channel: any window read shows where it starts.
inline int16_t recordNumber(int r, int) { return int16_t(r); }

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace qn::test

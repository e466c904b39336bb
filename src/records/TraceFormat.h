#pragma once
// The layout of the records of a recording: the standard format (24 channels, 48-byte records
// after a 48-byte header) and the older legacy format (8 channels, 16-byte records, no header),
// whose channels carry the parameters named by the tag codes of the companion tag file.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qn {

constexpr int StandardChannels = 24;
constexpr int LegacyChannels = 8;
constexpr int HeaderSize = 48;
constexpr uint16_t LegacyPeriodMs = 250;

// The live parameter a legacy tag code names; any other code names parameter 1.
int parameterOfTag(int code);

struct TraceFormat {
    int channels = StandardChannels;
    int recordSize = 2 * StandardChannels;
    int headerSize = HeaderSize;
    bool legacy = false;
    uint16_t period = 0;          // milliseconds per record
    std::array<int, 9> tags{};    // legacy tag codes of channels 1..8

    // Parameter of channel c: c itself, or the parameter of its tag code in the legacy format;
    // 0 for a channel the format does not have.
    int parameterOf(int channel) const;
    // A stored sample of channel c as the live-value table holds it: recording divided the operating
    // times (channels 23 and 24 of the standard format) by 100, the readouts multiply them back.
    int64_t valueOf(int channel, int16_t sample) const
    {
        return !legacy && (channel == 23 || channel == 24) ? int64_t(sample) * 100 : int64_t(sample);
    }

    static TraceFormat standard(uint16_t period = 0);
    static TraceFormat legacyFormat(const std::array<int, 9> &tags);
};

// v / 10^decimals in fixed notation ("-12.30"), the way the CSV export writes values.
void appendFixed(std::vector<char> &out, int64_t v, int decimals);
QString fixedText(int64_t v, int decimals);

} // namespace qn

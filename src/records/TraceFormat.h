#pragma once
// The layout of the records of a recording: the standard format (24 channels, 48-byte records
// after a 48-byte header) and the older legacy format (8 channels, 16-byte records, no header),
// whose channels carry the parameters named by the tag codes of the companion tag file.

#include <array>
#include <cstddef>
#include <cstdint>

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

    static TraceFormat standard(uint16_t period = 0);
    static TraceFormat legacyFormat(const std::array<int, 9> &tags);
};

} // namespace qn

#include "records/TraceFormat.h"

namespace qn {

int parameterOfTag(int code)
{
    static constexpr int Map[18] = {1, 1, 5, 2, 6, 7, 12, 14, 11, 9, 8, 10, 3, 4, 2, 3, 4, 13};
    return code >= 1 && code <= 17 ? Map[code] : 1;
}

int TraceFormat::parameterOf(int channel) const
{
    if (channel < 1 || channel > channels)
        return 0;
    return legacy ? parameterOfTag(tags[std::size_t(channel)]) : channel;
}

TraceFormat TraceFormat::standard(uint16_t period)
{
    TraceFormat f;
    f.period = period;
    return f;
}

TraceFormat TraceFormat::legacyFormat(const std::array<int, 9> &tags)
{
    TraceFormat f;
    f.channels = LegacyChannels;
    f.recordSize = 2 * LegacyChannels;
    f.headerSize = 0;
    f.legacy = true;
    f.period = LegacyPeriodMs;
    f.tags = tags;
    return f;
}

} // namespace qn

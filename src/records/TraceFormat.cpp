/*
 * Maps channels to live parameters for both record layouts and writes scaled integers as
 * fixed-point text. A legacy format takes its eight parameters from the tag codes, while the
 * standard format maps each channel to itself.
 */
#include "records/TraceFormat.h"

#include <charconv>

namespace qn {

int parameterOfTag(int code)
{
    // Entry 0 is never read; for example, tag code 3 names parameter 2.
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

void appendFixed(std::vector<char> &out, int64_t v, int decimals)
{
    char buf[32];
    char *p = buf;
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    if (decimals <= 0) {
        p = std::to_chars(p, buf + sizeof buf, v).ptr;
    } else {
        int64_t scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        p = std::to_chars(p, buf + sizeof buf, v / scale).ptr;
        *p++ = '.';
        int64_t frac = v % scale;
        // Each fractional digit comes from a falling power of ten, which keeps leading zeros:
        // -1230 with 2 decimals gives "-12.30", and 5 with 2 decimals gives "0.05".
        for (int64_t s = scale / 10; s > 0; s /= 10) {
            *p++ = char('0' + frac / s);
            frac %= s;
        }
    }
    out.insert(out.end(), buf, p);
}

QString fixedText(int64_t v, int decimals)
{
    std::vector<char> text;
    appendFixed(text, v, decimals);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace qn

// Any bytes as the tag file of a legacy recording: every channel names one of the live parameters,
// whatever the file holds.
#include "platform/IniFile.h"
#include "records/TraceFormat.h"
#include "scope/ScopeFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qn::TraceFormat f = qn::TraceFormat::legacyFormat(qn::readTags(qn::IniFile::parse(bytes)));
    for (int c = 1; c <= f.channels; ++c) {
        const int p = f.parameterOf(c);
        if (p < 1 || p > 24)
            __builtin_trap();
    }
    if (f.parameterOf(0) != 0 || f.parameterOf(f.channels + 1) != 0)
        __builtin_trap();
    return 0;
}

#pragma once
// What the device link asks of the rest of the program beside its messages (ui/MessageSink.h). The
// window implements these with its status strip and dashboard; the headless monitor prints; tests
// record the calls.

#include "ui/MessageSink.h"

#include <cstdint>

namespace qn {

// Called by the answer decoder after a live-data answer, in this order, and after the other answers.
class DecoderHooks {
public:
    virtual ~DecoderHooks() = default;
    virtual void gasLevel() {}
    virtual void remoteControl() {}
    virtual void dashboard() {}
    virtual void statusIndicators(uint8_t statusByte) {}
    virtual void oscilloscope() {}
    // Car-number answer while connecting: the identity line goes to the indicator area.
    virtual void identityLine() {}
    // After every configuration answer: configuration-dependent displays.
    virtual void configurationRefreshed() {}
};

} // namespace qn

#pragma once
// What the device link asks of the rest of the program beside its messages (ui/MessageSink.h). The
// window implements these with its status strip and dashboard; the headless monitor prints; tests
// record the calls.

#include "ui/MessageSink.h"

#include <cstdint>
#include <functional>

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

// What the diesel consumption estimate reads from the link and the last live-data answer.
struct FuelCalcInputs {
    bool connected = false;  // the link is up
    uint8_t cutOffFlags = 0; // Config_Record::Cut_Off_Flags: 0x10 P from a throttle input, 0x20 per 100 km
    int32_t signal = 0;      // calculator signal S, hundredths of a volt
    int32_t rpm = 0;         // live value 1
    int32_t speed = 0;       // live value 22, km/h
};

// The diesel consumption Q of the throttle quantity P (both in hundredths), estimated by the fuel
// calculator (config/FuelCalc), which stands above the link: the program hands it in.
using DieselConsumption = std::function<int32_t(int32_t P, const FuelCalcInputs &in)>;

} // namespace qn

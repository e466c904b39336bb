/*
 * Decodes ECU answers by their command byte into the configuration record, the live-value table
 * and the ECU state, then calls display hooks. dispatch keeps the answer pointer and length only
 * for one decode. The identity answer sets the firmware number, and configuration and liveData use
 * it to choose between the two pressure calibrations. Live data turns raw words into scaled
 * values, derives consumption, cost and the diesel share from them, and then calls the hooks.
 */
#include "link/AnswerDecoder.h"
#include "platform/Numbers.h"

#include "link/LinkHooks.h"
#include "records/Config_Record.h"
#include "records/EcuState.h"
#include "records/LiveValues.h"
#include "ui/STS_Record.h"

#include <cmath>
#include <limits>
#include <utility>

namespace qn {

namespace {

constexpr int IdentityTextLength = 30;
constexpr int NameLength = 16;
constexpr int DateLength = 10;
constexpr int VersionLength = 4;

// Saturates instead of wrapping: values beyond the int32 range become its limits.
int32_t clampToInt32(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}


// The ECU pads its fixed-width text fields with blanks, or with zero bytes when a field is short:
// both go from the ends, as every character up to and including the blank does.
QString trimBlanks(const QString &text)
{
    // Every code unit at or below 0x20 counts as padding, control characters included, so "AB"
    // followed by two zero bytes gives "AB".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

AnswerDecoder::AnswerDecoder(Config_Record &config, LiveTable &live, STS_Record &settings,
                             EcuState &state, TemperatureLookup temperature, MessageSink *messages,
                             DecoderHooks *hooks, DieselConsumption dieselConsumption)
    : m_config(config), m_live(live), m_settings(settings), m_state(state),
      m_temperature(std::move(temperature)), m_messages(messages), m_hooks(hooks),
      m_dieselConsumption(std::move(dieselConsumption))
{
}

void AnswerDecoder::dispatch(const uint8_t *answer, int length, bool connected)
{
    // Shorter answers carry no command byte and are dropped.
    if (answer == nullptr || length < 2)
        return;
    m_answer = answer;
    m_length = length;
    switch (answer[1]) {
    case Cmd::IdentityLength: identityLength(); break;
    case Cmd::Identity: identity(connected); break;
    case Cmd::LiveData: liveData(connected); break;
    case Cmd::Configuration: configuration(); break;
    case Cmd::CarNumber: carNumber(connected); break;
    default: break; // fuel mode, level sensor, write enable, configuration write: no payload
    }
    m_answer = nullptr;
    m_length = 0;
}

uint16_t AnswerDecoder::firmwareNumber(const QString &version)
{
    // The version needs at least four characters, with digits at positions 0, 2 and 3; position 1
    // is not checked. "2.15" gives 215, while "2.5 " gives 0.
    if (version.size() < VersionLength || !isDigit(version.at(0)) || !isDigit(version.at(2))
        || !isDigit(version.at(3)))
        return 0;
    const int major = version.at(0).unicode() - '0';
    const int minor = (version.at(2).unicode() - '0') * 10 + (version.at(3).unicode() - '0');
    return static_cast<uint16_t>(major * 100 + minor);
}

void AnswerDecoder::identityLength()
{
    m_state.identityLength = byte(3);
}

void AnswerDecoder::identity(bool connected)
{
    if (!connected) {
        // Each byte becomes one UTF-16 unit of the same value.
        QString text(IdentityTextLength, QChar(0));
        for (int i = 0; i < IdentityTextLength; ++i)
            text[i] = QChar(char16_t(byte(4 + i)));
        // Only the name is trimmed. Date and version are taken as they stand, so firmwareNumber
        // sees the version's exact four characters.
        m_config.ECU_Name = trimBlanks(text.left(NameLength));
        m_config.ECU_Date = text.mid(NameLength, DateLength);
        m_config.ECU_Version = text.mid(NameLength + DateLength, VersionLength);
    }
    // The counters are refreshed on every identity answer. The texts and lengths are taken only
    // before connecting.
    counters();
    if (connected)
        return;

    m_state.firmware = firmwareNumber(m_config.ECU_Version);
    m_state.liveLength = byte(40);
    m_state.configLength = byte(41);
    m_state.protocol = byte(3);
    // A protocol outside 10..18 gives the old-version warning; without a sink there is no warning.
    if ((m_state.protocol < 10 || m_state.protocol > 18) && m_messages)
        m_messages->showMessage(MsgKind::OldVersion, QStringLiteral("MSG_Old_Version"),
                                MsgColour::Warning);
}

void AnswerDecoder::counters()
{
    // Each counter is 24 bits from three bytes, high byte first.
    m_config.ECU_Gas = int32_t(byte(34)) << 16 | int32_t(byte(35)) << 8 | byte(36);
    m_config.ECU_Pet = int32_t(byte(37)) << 16 | int32_t(byte(38)) << 8 | byte(39);
    // Hours with two decimals. Computed exactly in integers: in floating point minutes / 60 * 100
    // lands just below the whole number for many counts (69 minutes would show 1.14 h).
    m_live.setValue(LV_WorkOnGas, m_config.ECU_Gas * 100 / 60);
    m_live.setValue(LV_WorkOnDiesel, m_config.ECU_Pet * 100 / 60);
}

void AnswerDecoder::carNumber(bool connected)
{
    QString number;
    // A first byte of 0x00 or 0xFF means no number, which leaves an empty string.
    if (byte(3) != 0x00 && byte(3) != 0xFF) {
        // At most eight characters (bytes 3..10), stopping at the first 0x00 or 0xFF.
        for (int n = 3; n <= 10; ++n) {
            const uint8_t b = byte(n);
            if (b == 0x00 || b == 0xFF)
                break;
            number.append(QChar(char16_t(b)));
        }
    }
    m_config.CAR_Numder = trimBlanks(number);
    // Before connecting, the car number completes the identity, so the identity-line hook runs
    // only then.
    if (!connected && m_hooks)
        m_hooks->identityLine();
}

int32_t AnswerDecoder::rpm(int32_t raw) const
{
    int32_t result;
    // With bit 0x80 of the first switch byte, the raw value is scaled through RPM_Div, and a
    // divisor of 0 gives 0. For example, raw 100 with RPM_Div 2 gives 30000. Otherwise RPM_Source
    // is divided by the raw value, and raw 0 or 0xFFFF pass through unchanged.
    if (hasBits(m_config.Switch_byte_1, 0x80))
        result = m_config.RPM_Div == 0 ? 0 : raw * 600 / m_config.RPM_Div;
    else if (raw != 0 && raw != 0xFFFF)
        result = m_config.RPM_Source / raw;
    else
        result = raw;
    // A result of 0xFFFF, including a raw 0xFFFF passed through, reads as 0.
    return result == 0xFFFF ? 0 : result;
}

int32_t AnswerDecoder::pressure(int32_t raw, int32_t factor, int32_t offset) const
{
    // A raw 0 gives 0 under either calibration.
    if (raw == 0)
        return 0;
    const int32_t x = raw & 0x3FF;
    int32_t result;
    if (secondCalibration(m_state.firmware)) {
        // 64-bit intermediate: the factor and offset are the ECU's 16-bit figures, but nothing
        // stops a corrupt configuration from carrying any value.
        result = clampToInt32((int64_t(x) * factor + offset) / 256);
    } else {
        // A Pressure_1_Bar of 0 or less gives 0 rather than being divided by.
        if (m_config.Pressure_1_Bar <= 0)
            return 0;
        result = truncateToInt32(x * 100.0 / (m_config.Pressure_1_Bar * 0.17348034) + 0.5);
    }
    // Negative results, for example from a negative offset at low readings, are raised to 0.
    return result < 0 ? 0 : result;
}

int32_t AnswerDecoder::throttleInput(uint8_t selector, int32_t t1, int32_t t2, int32_t t3,
                                     bool &found) const
{
    found = true;
    // Only selectors 1, 2 and 4 pick an input; any other gives 0 with found false, and callers
    // then leave their value as it was.
    switch (selector) {
    case 1: return t1;
    case 2: return t2;
    case 4: return t3;
    default: found = false; return 0;
    }
}

void AnswerDecoder::liveData(bool connected)
{
    LiveTable &lv = m_live;

    // 1. Fuel mode.
    const uint8_t mode = byte(3);
    const bool gas = hasBits(mode, 0x04);
    m_state.modeByte = mode;
    m_state.injectorMask = byte(4);
    m_state.statusByte = byte(5);

    // 2. Gas injection time: the mean over the active injectors, in hundredths of a millisecond.
    lv.setValue(LV_GasTime, 0);
    int32_t sum = 0;
    int32_t count = 0;
    // Bits 0..3 of the injector mask choose which of the four injector times enter the mean.
    for (int i = 0; i < 4; ++i) {
        if (hasBits(m_state.injectorMask, 1u << i)) {
            sum += word(10 + 2 * i, 9 + 2 * i);
            ++count;
        }
    }
    // sum > 0 means at least one injector counted. Example: 300 and 340 give 640 / 2 / 10 = 32.
    if (gas && sum > 0)
        lv.setValue(LV_GasTime, sum / count / 10);

    // 3., 4. Throttle inputs, calculator signal and level sensor.
    const int32_t t1 = word(48, 47);
    const int32_t t2 = word(50, 49);
    const int32_t t3 = word(52, 51);
    // The raw 0..1023 range maps onto 0..500 with integer division: 1023 gives 500, and 512 gives
    // 250.
    m_state.calculatorSignal = word(46, 45) * 500 / 1023;
    // The level reading is 10 bits: the low two bits of byte 60 sit above byte 59, and byte 60's
    // high nibble is kept apart.
    m_state.levelRaw = int32_t(byte(60) & 0x03) << 8 | byte(59);
    m_state.swlStateByte = byte(60) & 0xF0;
    m_state.swlCounterRaw = uint32_t(word(62, 61)) << 16 | uint32_t(word(64, 63));

    // 5., 6. Engine speed and throttle voltages.
    lv.setValue(LV_RPM, rpm(word(26, 25)));
    lv.setValue(LV_TPS1, t1 * 500 / 1023);
    lv.setValue(LV_TPS2, t2 * 500 / 1023);
    lv.setValue(LV_TPS3, t3 * 500 / 1023);

    // 7. Temperatures.
    auto temperature = [this](int32_t reading) -> int32_t {
        return m_temperature ? m_temperature(static_cast<uint16_t>(reading)) : 0;
    };
    lv.setValue(LV_TVaporizer, temperature(word(30, 29)));
    lv.setValue(LV_TGas, temperature(word(32, 31)));
    lv.setValue(LV_TCouple, word(36, 35) * 1000 / 818);
    lv.setValue(LV_TInside, temperature(word(34, 33)));

    // 8. Pressures.
    const int32_t vaporizer =
        pressure(word(38, 37), m_config.PS_PressVap_Fac, m_config.PS_PressVap_Offset);
    const int32_t collector =
        pressure(word(40, 39), m_config.PS_PressColl_Fac, m_config.PS_PressColl_Offset);
    lv.setValue(LV_PVaporizer, vaporizer);
    lv.setValue(LV_PCollector, collector);
    // The difference is taken in 64 bits and clamped, so extreme pressures cannot overflow it.
    lv.setValue(LV_PDifferential, clampToInt32(int64_t(vaporizer) - collector));

    // 9. Battery and detonation.
    lv.setValue(LV_Battery, (word(42, 41) & 0x3FF) * 2);
    lv.setValue(LV_Detonation, word(44, 43) * 500 / 1023);

    // 10. Gas consumption: bit 0x80 marks a value already in tenths.
    const uint8_t consumption = byte(68);
    const int32_t gasConsumption =
        hasBits(consumption, 0x80) ? int32_t(consumption & 0x7F) : int32_t(consumption) * 10;
    lv.setValue(LV_GasConsumption, gasConsumption);

    // 11. Diesel throttle quantity of a QN-M4 unit.
    int32_t P = 0;
    if (hasBits(m_config.Cut_Off_Flags, 0x10)) {
        bool found = false;
        const int32_t t = throttleInput(m_config.CNP_Diesel_M4_In, t1, t2, t3, found);
        if (found)
            P = nearestEven(t * 255 / 128.0 * 5);
    }
    m_state.dieselThrottle = P;

    // 12. Diesel consumption (the speed is the one of the previous answer).
    FuelCalcInputs in;
    in.connected = connected;
    in.cutOffFlags = m_config.Cut_Off_Flags;
    in.signal = m_state.calculatorSignal;
    in.rpm = lv.value(LV_RPM);
    in.speed = lv.value(LV_Speed);
    // Without a consumption callback, Q is 0, so the diesel figures and the diesel part of the
    // cost read 0.
    const int32_t Q = m_dieselConsumption ? m_dieselConsumption(P, in) : 0;

    // 13. Consumption, cost and the diesel share, by fuel.
    const int32_t dieselCost = clampToInt32(int64_t(Q) * m_settings.FCC_CostD / 100);
    if (gas) {
        lv.setValue(LV_DieselOnDiesel, 0);
        lv.setValue(LV_CostDiesel, 0);
        lv.setValue(LV_DieselOnGas, Q);
        lv.setValue(LV_CostGas,
                    clampToInt32(int64_t(dieselCost)
                                 + int64_t(gasConsumption) * m_settings.FCC_CostG / 10));
        // The share is Q over (gas consumption * 10 + Q), in percent. Gas 50 and Q 500 give a
        // total of 1000 and a share of 50.
        const int64_t total = int64_t(gasConsumption) * 10 + Q;
        lv.setValue(LV_FuelShare,
                    total == 0 ? 0 : truncateToInt32(double(Q) * 100.0 / double(total)));
    } else {
        lv.setValue(LV_DieselOnGas, 0);
        lv.setValue(LV_CostGas, 0);
        lv.setValue(LV_DieselOnDiesel, Q);
        lv.setValue(LV_CostDiesel, dieselCost);
        lv.setValue(LV_FuelShare, 100);
    }

    // 14. Vehicle speed from a throttle input.
    if (hasBits(m_config.Cut_Off_Flags, 0x80)) {
        bool found = false;
        const int32_t t = throttleInput(m_config.Gas_TPS_Factor, t1, t2, t3, found);
        if (found)
            lv.setValue(LV_Speed, t * 250 / 1023);
    } else {
        lv.setValue(LV_Speed, 0);
    }

    // 15. Displays, in the order they build on each other.
    if (m_hooks) {
        m_hooks->gasLevel();
        m_hooks->remoteControl();
        m_hooks->dashboard();
        // Status indicators are fed only while connected, so the strip's old byte follows only
        // connected answers.
        if (connected)
            m_hooks->statusIndicators(m_state.statusByte);
        m_hooks->oscilloscope();
    }
}

void AnswerDecoder::configuration()
{
    // Sign and magnitude: bit 0x80 of the high byte is the sign.
    auto signedWord = [this](int h, int l) -> int32_t {
        const int32_t magnitude = int32_t(byte(h) & 0x7F) << 8 | byte(l);
        return hasBits(byte(h), 0x80) ? -magnitude : magnitude;
    };

    Config_Record &c = m_config;
    // The firmware number decides whether bytes 5 and 6 fill the vaporizer factor (second
    // calibration) or Pressure_1_Bar. The fields not chosen keep their earlier values.
    if (secondCalibration(m_state.firmware)) {
        c.PS_PressVap_Fac = word(6, 5);
        c.PS_PressVap_Offset = signedWord(74, 73);
        c.PS_PressColl_Fac = word(76, 75);
        c.PS_PressColl_Offset = signedWord(78, 77);
    } else {
        c.Pressure_1_Bar = word(6, 5);
    }
    c.Switch_byte_1 = byte(7);
    c.Switch_byte_2 = byte(8);
    c.Switch_byte_3 = byte(9);
    c.Switch_byte_4 = byte(10);
    c.RPM_Source = word(14, 13) * 1000;
    c.RPM_Div = byte(17);
    c.GI_Div = byte(18);
    c.GLS_Type = byte(59);
    c.GLS_Options = byte(60);
    c.SWL_Etalon = static_cast<uint16_t>(word(62, 61));
    // Positions 1..5 read the word pairs after SWL_Etalon: i 1 reads bytes 64 and 63, and i 5
    // reads bytes 72 and 71. Index 0 is untouched.
    for (int i = 1; i <= 5; ++i)
        c.GLS_Position[i] = static_cast<uint16_t>(word(62 + 2 * i, 61 + 2 * i));
    c.Cut_Off_Flags = byte(135);
    // Byte 135 holds both the flags that liveData tests (0x10 and 0x80) and, in its low three
    // bits, the speed selector.
    c.Gas_TPS_Factor = byte(135) & 0x07;
    c.CNP_Diesel_M4_In = byte(141) & 0x07;

    if (m_hooks)
        m_hooks->configurationRefreshed();
}

} // namespace qn

#include "config/FuelCalc.h"
#include "platform/Numbers.h"

#include "config/LevelSensor.h"
#include "link/ScriptEngine.h"
#include "records/Config_Record.h"
#include "records/DashboardModel.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QTime>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace qn {

namespace {

// Integer product of the factors. The calibration products reach beyond 32 bits with ordinary
// settings (100 L/100 km x 5.00 V x 5000 rpm is 2.5e9), so they are formed in 64 bits, which holds
// every value the page and the ECU can produce exactly; only for absurd factors (a hand-edited
// settings file) does the product fall back to floating point instead of overflowing.
double product(std::initializer_list<int64_t> factors)
{
    int64_t exact = 1;
    double approx = 1.0;
    bool overflowed = false;
    for (int64_t f : factors) {
        approx *= static_cast<double>(f);
        if (!overflowed && __builtin_mul_overflow(exact, f, &exact))
            overflowed = true;
    }
    return overflowed ? approx : static_cast<double>(exact);
}


} // namespace

int32_t CalcDieselConsumption(int32_t P, const FuelCalcInputs &in, STS_Record &sts)
{
    if (!in.connected)
        return truncateToInt32(static_cast<double>(sts.FCC_Consump) * 10.0);

    // x is kept in single precision between the steps, as the consumption is shown with two
    // decimals at most and the ECU's own figures are computed that way.
    float x;
    if (hasBits(in.cutOffFlags, 0x10)) {
        x = static_cast<float>(P / 10.0);
    } else {
        if (sts.FCC_Speed == 0)
            sts.FCC_Speed = 10;
        const int64_t C = sts.FCC_Consump;
        const int64_t V = sts.FCC_Speed;
        const int64_t N = sts.FCC_RPM;
        const int64_t S = in.signal;
        if (N != 0)
            x = static_cast<float>(product({C, S, in.rpm}) / product({N, V}));
        else
            x = static_cast<float>(product({C, S}) / static_cast<double>(V));
    }

    if (hasBits(in.cutOffFlags, 0x20)) {
        if (in.speed <= 0)
            x = 0.0f;
        else
            x = static_cast<float>(static_cast<double>(x) * 10.0 / in.speed);
    }

    return truncateToInt32(static_cast<double>(x) * 10.0 + 5.0);
}

DieselConsumption dieselEstimate(STS_Record &sts)
{
    return [&sts](int32_t P, const FuelCalcInputs &in) { return CalcDieselConsumption(P, in, sts); };
}

bool fuelCalcConfigured(const Config_Record &c, uint8_t swlState)
{
    return c.GLS_Type == GlsType::Software && (swlState == Swl::Collect || swlState == Swl::Working) &&
           hasBits(c.Switch_byte_3, 0x40);
}

QString UpdateFccStatus(Config_Record &c, uint8_t swlState, bool connected)
{
    c.CNP_Fuel_Calc = fuelCalcConfigured(c, swlState);
    if (!connected)
        return QStringLiteral("CFG_FCC_Not_Defined");
    return c.CNP_Fuel_Calc ? QStringLiteral("CFG_FCC_Active") : QStringLiteral("CFG_FCC_Not_Active");
}

bool fccStatusClicked(bool connected, const Config_Record &c, KeyQueue &keys)
{
    if (!connected || c.CNP_Fuel_Calc)
        return false;
    keys.push(8);
    return true;
}

int32_t fccSetting(double value, int scale) { return nearestEven(value * scale); }

bool consumptionPerHundredKm(const Config_Record &c) { return hasBits(c.Cut_Off_Flags, 0x20); }

QString consumptionUnit(const Config_Record &c, const ReadyStrings &texts)
{
    return consumptionPerHundredKm(c) ? texts.DIM_L_m3_100km : texts.DIM_L_m3_H;
}

FuelAveragingResult UpdateFuelAveraging(QString &hint, bool down, bool gasOperation, const LiveTable &live,
                                  int timerSeconds, const ReadyStrings &texts)
{
    FuelAveragingResult out;
    if (!down) {
        hint.clear();
        out.timer = FuelAveragingResult::Timer::Stop;
        out.text = texts.Averaging;
        return out;
    }
    int seconds = timerSeconds;
    if (hint.isEmpty()) {
        hint = QString::fromLatin1(FuelAveragingStart);
        out.timer = FuelAveragingResult::Timer::Start;
        seconds = 0;
    }
    // a: diesel consumption in tenths (integer division), b: gas consumption on gas.
    const double a = (gasOperation ? live.value(LV_DieselOnGas) : live.value(LV_DieselOnDiesel)) / 10;
    const double b = gasOperation ? live.value(LV_GasConsumption) : 0;
    double mean;
    if (gasOperation) {
        double n = readAttribute(hint, 1);
        if (n <= 0) {
            writeFractionalAttribute(hint, 1, 1);
            writeFractionalAttribute(hint, 2, b);
            mean = a;
        } else {
            n += 1;
            writeFractionalAttribute(hint, 1, n);
            writeFractionalAttribute(hint, 2, (readAttribute(hint, 2) * (n - 1) + b) / n);
            mean = (readAttribute(hint, 3) * (n - 1) + a) / n;
        }
        writeFractionalAttribute(hint, 3, mean);
    } else {
        double n = readAttribute(hint, 4);
        if (n <= 0) {
            writeFractionalAttribute(hint, 4, 1);
            mean = a;
        } else {
            n += 1;
            writeFractionalAttribute(hint, 4, n);
            mean = (readAttribute(hint, 5) * (n - 1) + a) / n;
        }
        writeFractionalAttribute(hint, 5, mean);
    }
    const QTime clock = QTime(0, 0).addSecs(std::max(seconds, 0));
    out.text = texts.Averaging_Short + QStringLiteral(" ... ") + clock.toString(QStringLiteral("HH:mm:ss"));
    return out;
}

} // namespace qn

#pragma once

// Conversions from the real numbers of formulas and spin boxes to the ECU's and the settings'
// integers. Both saturate instead of overflowing and turn NaN into 0, so a value typed, decoded or
// read from a file can never become undefined behaviour.

#include <cmath>
#include <cstdint>
#include <limits>

namespace qn {

// Towards zero.
inline int32_t truncateToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// Nearest integer, halves to the even neighbour, independent of the floating-point rounding mode.
inline int32_t nearestEven(double v)
{
    if (std::isnan(v))
        return 0;
    double f = std::floor(v);
    const double frac = v - f;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(f, 2.0) != 0.0))
        f += 1.0;
    return truncateToInt32(f);
}

} // namespace qn

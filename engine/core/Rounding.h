// Half-to-even rounding on single-precision values, the one rounding rule of the game.
//   roundHalfEven(2.5f) == 2, roundHalfEven(3.5f) == 4, roundHalfEven(-0.5f) == 0
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace eng {

// std::nearbyint in the default rounding mode, kept as a float.
inline float roundHalfEvenToFloat(float v) { return std::nearbyint(v); }

// Nearest int, halves to the even neighbour. Values beyond the int range saturate; NaN gives 0
// (a plain cast would be undefined there).
inline int roundHalfEven(float v) {
    if (std::isnan(v)) return 0;
    float r = std::nearbyint(v);
    if (r >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (r < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

inline int64_t roundHalfEven64(double v) {
    if (std::isnan(v)) return 0;
    double r = std::nearbyint(v);
    if (r >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (r < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

}  // namespace eng

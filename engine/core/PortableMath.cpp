// Series with argument halving and reduction; see the header for why the library is not used.
#include "engine/core/PortableMath.h"

#include <cmath>
#include <limits>

namespace eng::portable {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.57079632679489661923;

// atan(t) for 0 <= t <= 1: two halvings, atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))), bring t below
// tan(pi/16) = 0.199, where twelve terms of the series leave an error under 1e-18.
double atanUnit(double t) {
    t = t / (1.0 + std::sqrt(1.0 + t * t));
    t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double t2 = t * t;
    double sum = 0.0;
    for (int k = 23; k >= 1; k -= 2) sum = 1.0 / k - t2 * sum;
    return 4.0 * t * sum;
}

// atan2 of finite, not both zero, arguments.
double atan2Finite(double y, double x) {
    const double ay = std::fabs(y), ax = std::fabs(x);
    double a = ay <= ax ? atanUnit(ay / ax) : kHalfPi - atanUnit(ax / ay);
    if (std::signbit(x)) a = kPi - a;
    return std::signbit(y) ? -a : a;
}

}  // namespace

float atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
    const bool xNeg = std::signbit(x);
    const double sy = std::signbit(y) ? -1.0 : 1.0;
    if (std::isinf(x) || std::isinf(y)) {
        if (std::isinf(x) && std::isinf(y))
            return static_cast<float>(sy * (xNeg ? 3.0 * kPi / 4.0 : kPi / 4.0));
        if (std::isinf(y)) return static_cast<float>(sy * kHalfPi);
        return static_cast<float>(sy * (xNeg ? kPi : 0.0));
    }
    // The signed zeros as the C library treats them: atan2(+-0, +0) = +-0, atan2(+-0, -0) = +-pi.
    if (y == 0.0f) return xNeg ? static_cast<float>(sy * kPi) : y;
    if (x == 0.0f) return static_cast<float>(sy * kHalfPi);
    return static_cast<float>(atan2Finite(y, x));
}

float atan(float x) { return atan2(x, 1.0f); }

float asin(float x) {
    if (!(x >= -1.0f && x <= 1.0f)) return std::numeric_limits<float>::quiet_NaN();
    if (x == 0.0f) return x;
    const double d = x;
    const double c = std::sqrt((1.0 - d) * (1.0 + d));
    return static_cast<float>(c == 0.0 ? std::copysign(kHalfPi, d) : atan2Finite(d, c));
}

float acos(float x) {
    if (!(x >= -1.0f && x <= 1.0f)) return std::numeric_limits<float>::quiet_NaN();
    const double d = x;
    const double s = std::sqrt((1.0 - d) * (1.0 + d));
    if (s == 0.0) return d > 0.0 ? 0.0f : static_cast<float>(kPi);
    if (d == 0.0) return static_cast<float>(kHalfPi);
    return static_cast<float>(atan2Finite(s, d));
}

float tan(float x) {
    if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
    if (x == 0.0f) return x;
    // x = k pi/2 + r with |r| <= pi/4. pi/2 in three pieces whose first two hold 33 bits, so k times
    // them is exact for every k a float below 2^20 can give.
    constexpr double kP1 = 1.57079632673412561417e+00;
    constexpr double kP2 = 6.07710050630396597660e-11;
    constexpr double kP3 = 2.02226624879595063154e-21;
    const double d = x;
    if (std::fabs(d) > 1.0e6) return std::numeric_limits<float>::quiet_NaN();  // no angle of ours
    const double k = std::nearbyint(d / kHalfPi);
    const double r = ((d - k * kP1) - k * kP2) - k * kP3;
    // Eleven terms of each series: the error at pi/4 is under 1e-19.
    const double r2 = r * r;
    double s = 0.0, c = 0.0;
    for (int n = 21; n >= 3; n -= 2) s = 1.0 / (n * (n - 1)) * (1.0 - r2 * s);
    for (int n = 22; n >= 2; n -= 2) c = 1.0 / (n * (n - 1)) * (1.0 - r2 * c);
    const double sinR = r * (1.0 - r2 * s);
    const double cosR = 1.0 - r2 * c;
    const bool odd = std::fmod(std::fabs(k), 2.0) == 1.0;
    return static_cast<float>(odd ? -cosR / sinR : sinR / cosR);
}

}  // namespace eng::portable

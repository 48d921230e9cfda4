// The machine-independent arc tangent, arc sine, arc cosine and tangent: within one float ulp of
// the exact value over their ranges, the C library's answers at the edges (signed zeros, infinities,
// NaN, +-1), and fixed bits for a sweep of inputs, so a build whose results drift (another compiler,
// another processor, contraction switched on) fails here rather than as a changed game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/core/PortableMath.h"

namespace eng {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Distance in float ulps between a float and the exact value (given in double).
double ulps(float got, double exact) {
    const float nearest = static_cast<float>(exact);
    const double ulp = std::nextafter(std::fabs(nearest), kInf) - std::fabs(nearest);
    return std::fabs(static_cast<double>(got) - exact) / ulp;
}

uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(PortableMath, WithinOneUlpOfTheExactValue) {
    double worst[4] = {0, 0, 0, 0};
    for (int i = -20000; i <= 20000; ++i) {
        const float u = static_cast<float>(i) / 20000.0f;  // -1..1
        const float a = u * 40.0f;                         // -40..40
        const float b = std::cos(static_cast<float>(i)) * 25.0f;
        worst[0] = std::max(worst[0], ulps(portable::atan2(a, b), std::atan2(double(a), double(b))));
        worst[1] = std::max(worst[1], ulps(portable::asin(u), std::asin(double(u))));
        worst[2] = std::max(worst[2], ulps(portable::acos(u), std::acos(double(u))));
        const float t = u * 1.5f;  // short of the poles, where any float tangent is far off
        worst[3] = std::max(worst[3], ulps(portable::tan(t), std::tan(double(t))));
    }
    EXPECT_LE(worst[0], 1.0) << "atan2";
    EXPECT_LE(worst[1], 1.0) << "asin";
    EXPECT_LE(worst[2], 1.0) << "acos";
    EXPECT_LE(worst[3], 1.0) << "tan";
    // Far angles reduce without losing the remainder.
    EXPECT_LE(ulps(portable::tan(1000.0f), std::tan(1000.0)), 1.0);
    EXPECT_LE(ulps(portable::tan(-12345.5f), std::tan(-12345.5)), 1.0);
}

TEST(PortableMath, EdgesAsTheLibraryAnswersThem) {
    struct Case {
        float y, x;
    };
    // atan2 over the signed zeros, the axes and the infinities.
    const Case atan2Cases[] = {{0.0f, 0.0f},   {-0.0f, 0.0f}, {0.0f, -0.0f},  {-0.0f, -0.0f},
                               {0.0f, 3.0f},   {0.0f, -3.0f}, {-0.0f, -3.0f}, {3.0f, 0.0f},
                               {-3.0f, -0.0f}, {1.0f, 1.0f},  {-1.0f, -1.0f}, {kInf, 2.0f},
                               {2.0f, kInf},   {2.0f, -kInf}, {-kInf, -kInf}, {kInf, -kInf}};
    for (const Case& c : atan2Cases) {
        const float want = std::atan2(c.y, c.x);
        const float got = portable::atan2(c.y, c.x);
        EXPECT_EQ(got, want) << "atan2(" << c.y << ", " << c.x << ")";
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << "atan2(" << c.y << ", " << c.x << ")";
    }
    EXPECT_TRUE(std::isnan(portable::atan2(std::nanf(""), 1.0f)));
    EXPECT_TRUE(std::isnan(portable::atan2(1.0f, std::nanf(""))));

    for (float x : {-1.0f, -0.0f, 0.0f, 1.0f}) {
        EXPECT_EQ(portable::asin(x), std::asin(x)) << x;
        EXPECT_EQ(std::signbit(portable::asin(x)), std::signbit(std::asin(x))) << x;
        EXPECT_EQ(portable::acos(x), std::acos(x)) << x;
    }
    for (float x : {1.0001f, -2.0f, kInf, std::nanf("")}) {
        EXPECT_TRUE(std::isnan(portable::asin(x))) << x;
        EXPECT_TRUE(std::isnan(portable::acos(x))) << x;
    }
    EXPECT_EQ(portable::tan(0.0f), 0.0f);
    EXPECT_TRUE(std::signbit(portable::tan(-0.0f)));
    EXPECT_TRUE(std::isnan(portable::tan(kInf)));
    EXPECT_EQ(portable::atan(1.0f), portable::atan2(1.0f, 1.0f));
}

// The same inputs give these bits on every machine and build. A new value here means the results
// changed: that is only right when the functions were changed on purpose.
TEST(PortableMath, SameBitsOnEveryMachine) {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](float f) { h = (h ^ bitsOf(f)) * 1099511628211ull; };
    for (int i = 0; i < 4096; ++i) {
        const float a = std::ldexp(static_cast<float>(i % 97) - 48.0f, -(i % 9));
        const float b = std::ldexp(static_cast<float>(i % 89) - 44.5f, -(i % 7));
        const float u = static_cast<float>(i - 2048) / 2048.0f;
        mix(portable::atan2(a, b));
        mix(portable::asin(u));
        mix(portable::acos(u));
        mix(portable::tan(a));
    }
    EXPECT_EQ(h, 0xe26cdaa38c653bc6ull) << std::hex << "actual 0x" << h;
}

}  // namespace
}  // namespace eng

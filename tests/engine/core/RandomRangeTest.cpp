// Closed float ranges stay inside their ends, and certain chances hold, even when the draw is exactly 1.
#include <gtest/gtest.h>

#include "engine/core/Random.h"

using namespace eng;

TEST(RandomRange, TopDrawLandsOnMaxNotPastIt) {
    // Seed 1 draws 0xFFFFFF in its top bits after this many draws, so value() returns exactly 1.
    constexpr long kSkip = 14249021;
    const float lo = -10.0f, hi = 4.20999861f;
    ASSERT_GT(lo + (hi - lo) * 1.0f, hi);  // plain interpolation rounds past the upper end here
    Random r(1);
    for (long i = 0; i < kSkip; ++i) r.nextU32();
    Random probe = r;
    ASSERT_EQ(probe.value(), 1.0f);
    float v = r.range(lo, hi);
    EXPECT_LE(v, hi);
    EXPECT_GE(v, lo);
    // Reversed ends keep the same closed interval.
    Random q(1);
    for (long i = 0; i < kSkip; ++i) q.nextU32();
    float w = q.range(hi, lo);
    EXPECT_LE(w, hi);
    EXPECT_GE(w, lo);
}

TEST(RandomRange, CertainChanceHoldsOnTheTopDraw) {
    constexpr long kSkip = 14249021;  // as above: the next draw is exactly 1
    Random r(1);
    for (long i = 0; i < kSkip; ++i) r.nextU32();
    Random probe = r;
    EXPECT_TRUE(r.chance(1.0f));
    EXPECT_FALSE(probe.chance(0.0f));
    EXPECT_EQ(r.nextU32(), probe.nextU32());  // one draw either way
}

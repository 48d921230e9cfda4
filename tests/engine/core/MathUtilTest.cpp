// Float helpers: the exact definitions the drivers depend on.
#include <gtest/gtest.h>

#include "engine/core/MathUtil.h"

namespace eng {
namespace {

// Pins the results of small float helpers at the places where they are easiest to get wrong:
// factors outside 0..1, equal or reversed ends, zero-length vectors, angles across 360 and zero
// time steps. Plain definitions are checked with single calls, while smoothing is run as a loop
// because its velocity carries over from call to call. Where the result has to be exact, the
// checks use EXPECT_EQ instead of a tolerance.
TEST(MathUtil, LerpClampsTAndInvlerpHandlesEqualEnds) {
    EXPECT_FLOAT_EQ(lerp(2, 6, 0.25f), 3.0f);
    EXPECT_FLOAT_EQ(lerp(2, 6, -1), 2.0f);
    EXPECT_FLOAT_EQ(lerp(2, 6, 7), 6.0f);
    EXPECT_FLOAT_EQ(lerp(6, 2, 0.5f), 4.0f);
    EXPECT_FLOAT_EQ(lerpUnclamped(2, 6, 2), 10.0f);

    EXPECT_FLOAT_EQ(invlerp(5, 15, 10), 0.5f);
    EXPECT_FLOAT_EQ(invlerp(5, 15, 0), 0.0f);
    EXPECT_FLOAT_EQ(invlerp(5, 15, 40), 1.0f);
    EXPECT_FLOAT_EQ(invlerp(15, 5, 12.5f), 0.25f);  // reversed range
    EXPECT_EQ(invlerp(7, 7, 7), 0.0f);              // a == b gives 0, not NaN
    EXPECT_EQ(invlerp(7, 7, 100), 0.0f);

    EXPECT_EQ(clamp01(-0.5f), 0.0f);
    EXPECT_EQ(clamp01(1.5f), 1.0f);
    EXPECT_EQ(clamp01(0.3f), 0.3f);
    EXPECT_EQ(clamp(5.0f, -1.0f, 2.0f), 2.0f);
    EXPECT_EQ(clamp(-5, -1, 2), -1);
}

TEST(MathUtil, AngleBetweenIsUnsignedAndZeroForDegenerateVectors) {
    struct Case {
        Vec3 a, b;
        float deg;
    };
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, 90},        {{0, 0, 1}, {-1, 0, 0}, 90}, {{0, 0, 1}, {0, 0, -3}, 180},
        {{0, 0, 2}, {0, 0, 5}, 0},         {{1, 0, 1}, {0, 0, 1}, 45},  {{0, 0, 0}, {1, 0, 0}, 0},
        {{1e-9f, 0, 0}, {0, 1e-9f, 0}, 0},  // product of lengths below 1e-15
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(angleBetween(c.a, c.b), c.deg, 1e-3f) << c.a.x << "," << c.a.y << "," << c.a.z;
        // Swapping the arguments must give the same angle, since the result carries no sign.
        EXPECT_NEAR(angleBetween(c.b, c.a), c.deg, 1e-3f);
    }
    // Nearly parallel vectors whose normalised dot product rounds above 1 still give a number.
    float a = angleBetween({1, 1e-4f, 0}, {1, 1e-4f, 0});
    EXPECT_FALSE(std::isnan(a));
    EXPECT_NEAR(a, 0.0f, 0.05f);
}

TEST(MathUtil, MoveTowardLandsExactlyOnTarget) {
    EXPECT_EQ(moveToward(0, 10, 3), 3.0f);
    EXPECT_EQ(moveToward(10, 0, 3), 7.0f);
    EXPECT_EQ(moveToward(9, 10, 3), 10.0f);
    EXPECT_EQ(moveToward(0.1f, 0.3f, 0.2f), 0.3f);  // exact target, not 0.1 + 0.2
    EXPECT_EQ(moveToward(5, 5, 0), 5.0f);
    EXPECT_EQ(moveToward(5, 8, 0), 5.0f);
}

TEST(MathUtil, AngleHelpersTakeTheShortWayRound) {
    EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20.0f);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20.0f);
    EXPECT_FLOAT_EQ(deltaAngle(0, 180), 180.0f);
    // 540 is one turn plus 180. A half turn could go either way and is reported as +180, not -180.
    EXPECT_FLOAT_EQ(deltaAngle(0, 540), 180.0f);
    EXPECT_FLOAT_EQ(deltaAngle(-720, 45), 45.0f);

    EXPECT_FLOAT_EQ(moveTowardsAngle(350, 10, 5), 355.0f);
    // The gap is only 20 degrees, so a step of 30 stops at the target, and the result is 10 as
    // passed in, not 370.
    EXPECT_FLOAT_EQ(moveTowardsAngle(350, 10, 30), 10.0f);
    EXPECT_FLOAT_EQ(moveTowardsAngle(10, 350, 5), 5.0f);

    // Half of the 20 degree short way is added to 350; the result is left at 360 and not wrapped
    // to 0.
    EXPECT_FLOAT_EQ(lerpAngle(350, 10, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(repeat(-1, 360), 359.0f);
    // The value climbs to 2 and turns back, so 3 lands on 1.
    EXPECT_FLOAT_EQ(pingPong(3, 2), 1.0f);
}

TEST(MathUtil, SmoothDampConvergesWithoutOvershoot) {
    float v = 0, x = 0;
    bool overshot = false;
    // 200 steps of 0.02 make 4 seconds, over thirteen times the smoothing time of 0.3, enough to
    // settle within the tolerance below.
    for (int i = 0; i < 200; ++i) {
        x = smoothDamp(x, 10, v, 0.3f, 0.02f);
        overshot |= x > 10.0f;
    }
    EXPECT_FALSE(overshot);
    EXPECT_NEAR(x, 10.0f, 1e-3f);

    // maxSpeed caps the rate of approach.
    float v2 = 0;
    float y = smoothDamp(0, 1000, v2, 0.1f, 0.02f, 5.0f);
    // At 5 units a second, a step of 0.02 may cover 0.1; the rest is slack for rounding.
    EXPECT_LE(y, 5.0f * 0.02f * 1.01f + 1e-4f);

    // Zero frame time changes nothing.
    float v3 = 0;
    EXPECT_FLOAT_EQ(smoothDamp(3, 7, v3, 0.5f, 0.0f), 3.0f);

    float va = 0;
    float a = smoothDampAngle(350, 10, va, 0.2f, 0.02f);
    EXPECT_GT(a, 350.0f);  // heads up through 360, not down through 180
}

TEST(MathUtil, Approximately) {
    EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(approximately(0.0f, 1e-7f));
    EXPECT_FALSE(approximately(0.0f, 1e-3f));
    // The tolerance grows with the values: a gap of 0.5 passes at a million, while 0.001 fails
    // next to zero.
    EXPECT_TRUE(approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(approximately(1e6f, 1e6f + 10.0f));
}

}  // namespace
}  // namespace eng

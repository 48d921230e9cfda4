// Curve values at known points, and the names the designers type.
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using eng::Ease;

namespace {

// Checks the easing curves in three passes: a table of single points, a sweep over the whole enum
// for properties that every curve shares, and the text names. The sweeps step through the enum as
// integers from Linear to InOutBounce, so they rely on those two being its first and last members
// with no gaps between. A curve added after InOutBounce would escape them.
struct Point {
    Ease curve;
    float t;
    float expected;
};

// In-out rows can be worked out by hand: InOutQuad at 0.25 is 2 * 0.25² = 0.125, and at 0.75 it is
// 1 - 2 * 0.25² = 0.875. Back and elastic curves leave the 0..1 range on purpose, so negative
// values and values above 1 are expected here.
const Point kPoints[] = {
    {Ease::Linear, 0.3f, 0.3f},
    {Ease::InQuad, 0.5f, 0.25f},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InOutQuad, 0.75f, 0.875f},
    {Ease::InCubic, 0.5f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InQuart, 0.5f, 0.0625f},
    {Ease::OutQuart, 0.5f, 0.9375f},
    {Ease::InOutQuart, 0.75f, 0.96875f},
    {Ease::InQuint, 0.5f, 0.03125f},
    {Ease::OutQuint, 0.5f, 0.96875f},
    {Ease::InOutQuint, 0.25f, 0.015625f},
    {Ease::InSine, 0.5f, 0.29289322f},
    {Ease::OutSine, 0.5f, 0.70710678f},
    {Ease::InOutSine, 0.5f, 0.5f},
    {Ease::InOutSine, 0.25f, 0.14644661f},
    {Ease::InExpo, 0.5f, 0.03125f},
    {Ease::OutExpo, 0.5f, 0.96875f},
    {Ease::InOutExpo, 0.25f, 0.015625f},
    {Ease::InCirc, 0.5f, 0.13397460f},
    {Ease::OutCirc, 0.5f, 0.86602540f},
    {Ease::InOutCirc, 0.25f, 0.0669873f},
    {Ease::InBack, 0.5f, -0.0876975f},
    {Ease::OutBack, 0.5f, 1.0876975f},
    {Ease::InOutBack, 0.25f, -0.0996818f},
    {Ease::OutBack, 0.2f, 0.7058022f},
    {Ease::OutElastic, 0.1f, 1.25f},
    {Ease::InElastic, 0.9f, -0.25f},
    {Ease::OutBounce, 0.5f, 0.765625f},
    {Ease::InBounce, 0.5f, 0.234375f},
    {Ease::OutBounce, 0.8f, 0.94f},
    {Ease::InOutBounce, 0.25f, 0.1171875f},
};

}  // namespace

// The tolerance leaves room for expected values that are rounded decimals, such as the sine and
// circle rows.
TEST(Ease, ValuesAtKnownPoints) {
    for (const Point& p : kPoints)
        EXPECT_NEAR(eng::ease(p.curve, p.t), p.expected, 2e-5f) << eng::easeName(p.curve) << " at " << p.t;
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (int c = static_cast<int>(Ease::Linear); c <= static_cast<int>(Ease::InOutBounce); ++c) {
        Ease e = static_cast<Ease>(c);
        EXPECT_NEAR(eng::ease(e, 0.0f), 0.0f, 1e-6f) << eng::easeName(e);
        // The end is compared exactly while the start has a tolerance: a curve that ended at
        // 0.9999999 would leave a finished animation just short of its target.
        EXPECT_EQ(eng::ease(e, 1.0f), 1.0f) << eng::easeName(e);
        // Outside 0..1 the curve is held at its ends.
        EXPECT_EQ(eng::ease(e, 1.5f), 1.0f) << eng::easeName(e);
        EXPECT_NEAR(eng::ease(e, -0.5f), 0.0f, 1e-6f) << eng::easeName(e);
        // In-out curves are symmetric about the middle.
        if (eng::easeName(e).find("InOut") != std::string_view::npos) {
            EXPECT_NEAR(eng::ease(e, 0.5f), 0.5f, 1e-5f) << eng::easeName(e);
            // Mirrored times must add up to 1, so a mismatch between the two halves shows even
            // when the midpoint is right.
            EXPECT_NEAR(eng::ease(e, 0.3f) + eng::ease(e, 0.7f), 1.0f, 1e-5f) << eng::easeName(e);
        }
    }
}

TEST(Ease, NamesRoundTripAndAcceptCommonSpellings) {
    for (int c = static_cast<int>(Ease::Linear); c <= static_cast<int>(Ease::InOutBounce); ++c) {
        Ease e = static_cast<Ease>(c), back = Ease::Linear;
        ASSERT_TRUE(eng::parseEase(eng::easeName(e), back)) << eng::easeName(e);
        EXPECT_EQ(back, e);
    }
    // The prefix may be left out and case does not matter; an unknown or empty name is refused
    // through the return value.
    Ease e{};
    EXPECT_TRUE(eng::parseEase("OutBack", e));
    EXPECT_EQ(e, Ease::OutBack);
    EXPECT_TRUE(eng::parseEase("easeinoutsine", e));
    EXPECT_EQ(e, Ease::InOutSine);
    EXPECT_FALSE(eng::parseEase("easeSideways", e));
    EXPECT_FALSE(eng::parseEase("", e));
}

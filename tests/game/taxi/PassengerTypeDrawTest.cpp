// The level-weighted passenger types: the weights at sample levels, the draw's order of
// subtraction, the mix over many draws, and the trip allowance.
#include <gtest/gtest.h>

#include <array>

#include "engine/core/Random.h"
#include "game/taxi/PassengerTypeDraw.h"

namespace taxi {
namespace {

using T = PassengerType;

// The samples fit straight lines with limits. At level 10 they give 60 - 30 = 30, 10 + 20 = 30, 10
// + 15 = 25, 2 x 8 = 16 and 3 x 6 = 18. At level 17 the same lines would give 9, 44, 35.5, 30 and
// 39, and the limits turn these into 10, 40, 30, 20 and 25. Suspicious starts at level 3 and VIP
// at level 5.
TEST(PassengerTypeDraw, WeightsAtSampleLevels) {
    struct Case {
        int level;
        float normal, rusher, impatient, suspicious, vip;
    };
    const Case cases[] = {{1, 57, 12, 11.5f, 0, 0}, {2, 54, 14, 13, 0, 0},    {3, 51, 16, 14.5f, 2, 0},
                          {4, 48, 18, 16, 4, 0},    {5, 45, 20, 17.5f, 6, 3}, {10, 30, 30, 25, 16, 18},
                          {17, 10, 40, 30, 20, 25}, {60, 10, 40, 30, 20, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const PassengerTypeWeights w = passengerTypeWeights(c.level);
        EXPECT_FLOAT_EQ(w.normal, c.normal);
        EXPECT_FLOAT_EQ(w.rusher, c.rusher);
        EXPECT_FLOAT_EQ(w.impatient, c.impatient);
        EXPECT_FLOAT_EQ(w.suspicious, c.suspicious);
        EXPECT_FLOAT_EQ(w.vip, c.vip);
    }
}

// The running sums are 45, 65, 82.5, 88.5 and 91.5, so 70 passes Normal and Rusher and lands in
// Impatient. A draw of exactly 1 reaches the very end and must still give the last type, VIP.
TEST(PassengerTypeDraw, DrawSubtractsInOrder) {
    // Level 5: weights 45, 20, 17.5, 6, 3 (sum 91.5); r x 91.5 falls into the running sums.
    const std::pair<float, T> cases[] = {{0.0f, T::Normal},
                                         {44.9f / 91.5f, T::Normal},
                                         {45.1f / 91.5f, T::Rusher},
                                         {70.0f / 91.5f, T::Impatient},
                                         {85.0f / 91.5f, T::Suspicious},
                                         {89.0f / 91.5f, T::VIP},
                                         {1.0f, T::VIP}};
    for (auto [r, type] : cases) EXPECT_EQ(pickPassengerType(5, r), type) << r;
}

TEST(PassengerTypeDraw, MixOverManyDrawsFollowsTheWeights) {
    // A fixed seed repeats the same draws on each run, so the test cannot fail now and then by
    // chance.
    eng::Random rng(2024);
    constexpr int kDraws = 200000;
    // Level 1 has neither Suspicious nor VIP, 3 adds Suspicious, 5 adds VIP, and 17 is at the
    // limits.
    for (int level : {1, 3, 5, 17}) {
        SCOPED_TRACE(level);
        std::array<int, 6> counts{};
        for (int i = 0; i < kDraws; ++i) ++counts[static_cast<size_t>(pickPassengerType(level, rng.value()))];
        const PassengerTypeWeights w = passengerTypeWeights(level);
        // This list and the next are read by the same index, so their orders must match; they need
        // not follow the enum or the draw.
        const float share[] = {w.normal, w.rusher, w.impatient, w.vip, w.suspicious};
        const T order[] = {T::Normal, T::Rusher, T::Impatient, T::VIP, T::Suspicious};
        for (int k = 0; k < 5; ++k) {
            const double expected = share[k] / w.sum();
            const double seen = counts[static_cast<size_t>(order[k])] / static_cast<double>(kDraws);
            // With 200000 draws the standard deviation of a share is at most about 0.0011, so
            // 0.005 leaves more than four of them.
            EXPECT_NEAR(seen, expected, 0.005) << passengerTypeName(order[k]);
            // The tolerance alone would let 1000 stray draws through, so a type of zero weight is
            // also checked for an exact count of zero.
            if (expected == 0.0) {
                EXPECT_EQ(counts[static_cast<size_t>(order[k])], 0);
            }
        }
        // Girl has no weight in the table, so this draw must not return it at any of these levels.
        EXPECT_EQ(counts[static_cast<size_t>(T::Girl)], 0);
    }
}

TEST(PassengerTypeDraw, TripAllowance) {
    EXPECT_FLOAT_EQ(expectedTripTime(200, T::Normal), 32.5f);
    EXPECT_FLOAT_EQ(expectedTripTime(200, T::VIP), 29.25f);
    EXPECT_FLOAT_EQ(expectedTripTime(200, T::Rusher), 24.375f);
    EXPECT_FLOAT_EQ(expectedTripTime(200, T::Suspicious), 32.5f);
}

}  // namespace
}  // namespace taxi

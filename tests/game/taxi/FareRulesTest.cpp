// The fare of a delivery: worked examples, single-precision rounding, the minimum fare, and trip
// figures that cannot be trusted (never NaN coins).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/taxi/FareRules.h"

namespace taxi {
namespace {

using T = PassengerType;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Trip timings against an allowance of 100 s.
constexpr float kOnTime = 60.0f;
constexpr float kLate = 140.0f;

TEST(FareRules, WorkedExamplesAndMore) {
    struct Case {
        T type;
        float distance, duration, allowance;
        int crashes;
        int distanceFare, base, speed, clean, satisfaction, crash, late, total, minimum, final;
    };
    const Case cases[] = {
        // The four worked examples.
        {T::Normal, 300, kOnTime, 100, 0, 165, 165, 40, 30, 30, 0, 0, 265, 41, 265},
        {T::VIP, 300, kLate, 100, 2, 165, 264, 0, 0, 0, 80, 30, 154, 66, 154},
        {T::Impatient, 10, kLate, 100, 3, 20, 22, 0, 0, 0, 90, 10, -78, 5, 5},
        {T::Rusher, 200, kOnTime, 100, 1, 115, 138, 60, 0, 0, 15, 0, 183, 34, 183},
        // 1.1f x 15 is exactly 16.5 in single precision: half to even gives 16; 27.5 gives 28.
        {T::Impatient, 0, kOnTime, 100, 0, 15, 16, 40, 45, 45, 0, 0, 146, 4, 146},
        {T::Impatient, 20, kOnTime, 100, 0, 25, 28, 40, 45, 45, 0, 0, 158, 7, 158},
        // A VIP with a base of 24 (fare 15 x 1.6) on time after one crash: 24 + 80 - 40, no lift.
        {T::VIP, 0, kOnTime, 100, 1, 15, 24, 80, 0, 0, 40, 0, 64, 6, 64},
        // No time limit: never late, no speed or satisfaction bonus; Girl prices as Normal.
        {T::Girl, 100, 999, 0, 0, 65, 65, 0, 30, 0, 0, 0, 95, 16, 95},
        {T::Suspicious, 100, kLate, 100, 0, 65, 91, 0, 40, 0, 0, 20, 111, 22, 111},
        // Exactly on the allowance is on time; 0.5 x 0.9 m floors to nothing.
        {T::Normal, 0.9f, 100, 100, 0, 15, 15, 40, 30, 30, 0, 0, 115, 3, 115},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(passengerTypeName(c.type) + " " + std::to_string(c.distance));
        const Fare f = computeFare(c.type, {c.distance, c.duration, c.allowance, c.crashes});
        EXPECT_EQ(f.distanceFare, c.distanceFare);
        EXPECT_EQ(f.baseAmount, c.base);
        EXPECT_EQ(f.speedBonus, c.speed);
        EXPECT_EQ(f.cleanDrivingBonus, c.clean);
        EXPECT_EQ(f.satisfactionBonus, c.satisfaction);
        EXPECT_EQ(f.crashPenalty, c.crash);
        EXPECT_EQ(f.latePenalty, c.late);
        EXPECT_EQ(f.total, c.total);
        EXPECT_EQ(f.minimumFare, c.minimum);
        EXPECT_EQ(f.finalFare, c.final);
    }
}

TEST(FareRules, UntrustworthyTripFiguresNeverPriceAsNaN) {
    struct Case {
        const char* what;
        float distance, duration, allowance;
        int crashes;
        int final;
    };
    const Case cases[] = {
        // A distance that is not a distance prices as a zero-length trip: 15 + 30 clean.
        {"NaN distance", kNaN, kLate, 100, 0, 15 + 30 - 10},
        {"negative distance", -500, kOnTime, 100, 0, 15 + 40 + 30 + 30},
        {"infinite distance", kInf, kOnTime, 100, 0, 15 + 40 + 30 + 30},
        // A duration that cannot be measured is not on time; a negative one counts as 0 s.
        {"NaN duration", 0, kNaN, 100, 0, 15 + 30 - 10},
        {"infinite duration", 0, kInf, 100, 0, 15 + 30 - 10},
        {"negative duration", 0, -5, 100, 0, 15 + 40 + 30 + 30},
        // A NaN allowance is no limit; an infinite one is always met.
        {"NaN allowance", 0, 10, kNaN, 0, 15 + 30},
        {"infinite allowance", 0, 10, kInf, 0, 15 + 40 + 30 + 30},
        // A negative crash count is no crash, not a bonus.
        {"negative crashes", 0, kOnTime, 100, -3, 15 + 40 + 30 + 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Fare f = computeFare(T::Normal, {c.distance, c.duration, c.allowance, c.crashes});
        EXPECT_EQ(f.finalFare, c.final);
        EXPECT_GE(f.finalFare, f.minimumFare);
    }
    // A distance far beyond the city saturates instead of wrapping into a negative fare.
    EXPECT_EQ(CalculateFare(1e12f, 15, 0.5f), std::numeric_limits<int>::max());
    EXPECT_GT(computeFare(T::VIP, {1e12f, 1, 100, 0}).finalFare, 0);
}

TEST(FareRules, FlyingCoinsPerLine) {
    const std::pair<int, int> cases[] = {{1, 2}, {16, 2}, {21, 3}, {45, 5}, {80, 8}, {265, 8}};
    for (auto [amount, coins] : cases) EXPECT_EQ(rewardCoinCount(amount), coins) << amount;
}

}  // namespace
}  // namespace taxi

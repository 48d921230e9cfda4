// Half-to-even rounding, including the values where a plain cast would be undefined.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Rounding.h"

namespace {

// Checks rounding of floats to integers where ties go to the even neighbour, then inputs that do
// not fit the result type. Those saturate at the nearest limit, and NaN becomes 0.
TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        float v;
        int r;
    } cases[] = {{0.5f, 0},         {1.5f, 2},   {2.5f, 2},       {3.5f, 4},       {-0.5f, 0},
                 {-1.5f, -2},       {-2.5f, -2}, {2.4999998f, 2}, {2.5000002f, 3}, {75641.5f, 75642},
                 {75642.5f, 75642}, {0.0f, 0},   {-7.0f, -7}};
    // 75641.5 and 75642.5 both give 75642: the tie goes up in one case and down in the other.
    for (auto& c : cases) EXPECT_EQ(eng::roundHalfEven(c.v), c.r) << c.v;
}

TEST(Rounding, OutOfRangeSaturatesAndNaNIsZero) {
    EXPECT_EQ(eng::roundHalfEven(3e9f), std::numeric_limits<int>::max());
    EXPECT_EQ(eng::roundHalfEven(-3e9f), std::numeric_limits<int>::min());
    EXPECT_EQ(eng::roundHalfEven(std::numeric_limits<float>::infinity()), std::numeric_limits<int>::max());
    EXPECT_EQ(eng::roundHalfEven(std::nanf("")), 0);
    // Exactly the smallest int, so it is still in range, unlike the values above.
    EXPECT_EQ(eng::roundHalfEven(-2147483648.0f), std::numeric_limits<int>::min());
    EXPECT_EQ(eng::roundHalfEven64(1e30), std::numeric_limits<int64_t>::max());
    EXPECT_FLOAT_EQ(eng::roundHalfEvenToFloat(4.5f), 4.0f);
}

}  // namespace

// Distance driven: portions of at least 10 m, the rest on flush, teleport jumps ignored.
#include <gtest/gtest.h>

#include <vector>

#include "game/player/DrivenDistance.h"

using taxi::DrivenDistance;

// Steps of 0.5 m reach 10 m at i = 20 and again at i = 40, leaving 5 m for flush(). Flushing
// empties the remainder but leaves sessionDistance alone.
TEST(DrivenDistance, TwentyFiveMetresInSmallSteps) {
    DrivenDistance d;
    d.begin({0, 0, 0});
    std::vector<float> reported;
    for (int i = 1; i <= 50; ++i)
        if (float r = d.track({0, 0, 0.5f * i}); r > 0) reported.push_back(r);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NEAR(reported[0], 10.0f, 1e-4f);
    EXPECT_NEAR(reported[1], 10.0f, 1e-4f);
    EXPECT_NEAR(d.flush(), 5.0f, 1e-4f);
    EXPECT_EQ(d.flush(), 0.0f);
    EXPECT_NEAR(d.sessionDistance, 25.0f, 1e-4f);
}

// A jump adds nothing but still moves the reference point: after 113 the step to 114 counts 1 m,
// giving 3 + 1 = 4. A NaN position adds nothing either.
TEST(DrivenDistance, TeleportJumpIsNotCounted) {
    DrivenDistance d;
    d.begin({0, 0, 0});
    d.track({3, 0, 0});
    EXPECT_EQ(d.track({63, 0, 0}), 0.0f);   // 60 m jump
    EXPECT_EQ(d.track({113, 0, 0}), 0.0f);  // exactly 50 m is a jump too
    d.track({114, 0, 0});
    EXPECT_NEAR(d.sessionDistance, 4.0f, 1e-5f);
    EXPECT_NEAR(d.flush(), 4.0f, 1e-5f);
    EXPECT_EQ(d.track({NAN, 0, 0}), 0.0f);
    EXPECT_NEAR(d.sessionDistance, 4.0f, 1e-5f);
}

TEST(DrivenDistance, PortionMayExceedTenInOneStep) {
    DrivenDistance d;
    d.begin({0, 0, 0});
    d.track({9, 0, 0});
    // 9 + 12 = 21 m is handed out whole, not as 10 with 11 kept back.
    EXPECT_NEAR(d.track({21, 0, 0}), 21.0f, 1e-5f);
    EXPECT_EQ(d.unflushedDistance, 0.0f);
}

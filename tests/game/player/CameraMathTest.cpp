// Camera rules: the shortest-way angle approach, auto-centre timing, look thresholds and the
// chase camera's reverse swing.
#include <gtest/gtest.h>

#include "engine/core/MathUtil.h"
#include "game/player/CameraMath.h"

using namespace taxi::cammath;

TEST(CameraMath, ApproachAngleTakesTheShortWay) {
    struct Case {
        float a, b, f, expect;
    } cases[] = {
        {0, 90, 0.5f, 45},   {350, 10, 0.5f, 360},    // across 0: +10, not -170
        {10, 350, 0.5f, 0},  {170, -170, 0.5f, 180},  // -170 is 20 degrees away
        {0, 90, 2.0f, 90},                            // fraction clamped to 1
        {0, 90, -1.0f, 0},                            // and to 0
        {0, 540, 1.0f, 180}, {-30, 40, 0.25f, -12.5f},
    };
    for (auto c : cases)
        EXPECT_NEAR(ApproachAngle(c.a, c.b, c.f), c.expect, 1e-4f) << c.a << " -> " << c.b << " by " << c.f;
}

TEST(CameraMath, AutoCentreWaitsForTheDelayThenApproaches) {
    float yaw = 100, pitch = 40;
    EXPECT_FALSE(AutoCentre(1.49f, 1.5f, 3.0f, 0.1f, 0.0f, 10.0f, yaw, pitch));
    EXPECT_EQ(yaw, 100);
    EXPECT_EQ(pitch, 40);
    EXPECT_TRUE(AutoCentre(1.5f, 1.5f, 3.0f, 0.1f, 0.0f, 10.0f, yaw, pitch));
    EXPECT_NEAR(yaw, 70.0f, 1e-4f);    // 30 % of -100
    EXPECT_NEAR(pitch, 31.0f, 1e-4f);  // 30 % of -30
    // A long frame lands on the targets and never overshoots them.
    EXPECT_TRUE(AutoCentre(5.0f, 1.5f, 3.0f, 1.0f, 200.0f, 10.0f, yaw, pitch));
    EXPECT_NEAR(eng::deltaAngle(yaw, 200.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(pitch, 10.0f, 1e-4f);
}

TEST(CameraMath, LookThresholdsDifferPerCamera) {
    float yaw = 0, pitch = 10, idle = 1.0f;
    // (0.2, 0.2) has squared length 0.08: below the rig threshold 0.1 ...
    EXPECT_FALSE(ApplyLook({0.2f, 0.2f}, 0.1f, 0.3f, -20, 50, yaw, pitch, idle, 0.1f));
    EXPECT_FLOAT_EQ(idle, 1.1f);
    EXPECT_EQ(yaw, 0.0f);
    // ... but above the 0.01 of the collision and chase cameras.
    EXPECT_TRUE(ApplyLook({0.2f, 0.2f}, 0.01f, 0.15f, -25, 55, yaw, pitch, idle, 0.1f));
    EXPECT_EQ(idle, 0.0f);
    EXPECT_NEAR(yaw, 0.03f, 1e-6f);
    EXPECT_NEAR(pitch, 9.97f, 1e-5f);
    // Pitch is clamped; dragging up looks down (pitch decreases with dy).
    ApplyLook({0, 1000}, 0.1f, 0.3f, -20, 50, yaw, pitch, idle, 0.1f);
    EXPECT_EQ(pitch, -20.0f);
    ApplyLook({0, -1000}, 0.1f, 0.3f, -20, 50, yaw, pitch, idle, 0.1f);
    EXPECT_EQ(pitch, 50.0f);
}

TEST(CameraMath, OrbitOffsetAndHeading) {
    eng::Vec3 o = OrbitOffset(0, 90, {0, 0, -5});
    EXPECT_NEAR(o.x, -5, 1e-4f);
    EXPECT_NEAR(o.z, 0, 1e-4f);
    o = OrbitOffset(90, 0, {0, 0, -5});  // positive pitch looks down: the camera goes up
    EXPECT_NEAR(o.y, 5, 1e-4f);
    EXPECT_NEAR(Heading({1, 0, 0}), 90, 1e-4f);
    EXPECT_NEAR(Heading({0, 0, -1}), 180, 1e-4f);
    EXPECT_EQ(Heading({0, 1, 0}), 0.0f);
}

TEST(CameraMath, ReverseSwingAfterTwoSeconds) {
    ReverseSwing s;
    float z = 0;
    for (int i = 0; i < 100; ++i) z = s.update(0.02f, -1.0f, 3.0f, -5.0f);  // 2.0 s: not yet
    EXPECT_FALSE(s.reversing());
    EXPECT_EQ(z, -5.0f);
    for (int i = 0; i < 5; ++i) z = s.update(0.02f, -1.0f, 3.0f, -5.0f);  // 2.1 s
    EXPECT_TRUE(s.reversing());
    EXPECT_EQ(z, 5.0f);
    z = s.update(0.02f, 1.0f, 3.0f, -5.0f);  // forward again: behind the car at once
    EXPECT_FALSE(s.reversing());
    EXPECT_EQ(z, -5.0f);
    EXPECT_EQ(s.timer(), 0.0f);
    for (int i = 0; i < 200; ++i) s.update(0.02f, -1.0f, 0.05f, -5.0f);  // creeping does not count
    EXPECT_FALSE(s.reversing());
}

// Stuck and rollover timing: throttle against a wall, lying on the roof, and the way back to free.
#include <gtest/gtest.h>

#include "game/player/CarStuckDetector.h"

using taxi::CarStuckDetector;
using Change = CarStuckDetector::Change;

namespace {
// Runs frames until the detector reports a change; returns the number of frames, or -1.
int framesUntil(CarStuckDetector& d, Change want, float dt, float throttle, float speed, float up,
                int maxFrames) {
    for (int i = 1; i <= maxFrames; ++i)
        if (d.update(dt, throttle, speed, up) == want) return i;
    return -1;
}
}  // namespace

TEST(CarStuckDetector, ThrottleAgainstWallForThreeSeconds) {
    CarStuckDetector d;
    // 0.05 s frames: exactly 60 frames reach 3 s (the sum is computed in float, so allow one more).
    int n = framesUntil(d, Change::BecameStuck, 0.05f, 1.0f, 2.9f, 1.0f, 100);
    EXPECT_GE(n, 60);
    EXPECT_LE(n, 61);
    EXPECT_TRUE(d.isStuck());
}

TEST(CarStuckDetector, TimersRestartWhenConditionBreaks) {
    CarStuckDetector d;
    for (int i = 0; i < 50; ++i) d.update(0.05f, 1.0f, 1.0f, 1.0f);  // 2.5 s
    d.update(0.05f, 0.1f, 1.0f, 1.0f);                               // throttle let go: restart
    EXPECT_EQ(d.stuckTimer(), 0.0f);
    for (int i = 0; i < 50; ++i) d.update(0.05f, 1.0f, 3.0f, 1.0f);  // 3 km/h is not below the threshold
    EXPECT_EQ(d.stuckTimer(), 0.0f);
    EXPECT_NE(framesUntil(d, Change::BecameStuck, 0.05f, -0.21f, 0.0f, 0.9f, 100), -1);
    EXPECT_TRUE(d.isStuck());  // reverse throttle counts as well
}

TEST(CarStuckDetector, OnRoofWithoutThrottle) {
    CarStuckDetector d;
    int n = framesUntil(d, Change::BecameStuck, 0.02f, 0.0f, 0.0f, -1.0f, 200);
    EXPECT_GE(n, 75);
    EXPECT_LE(n, 76);
    CarStuckDetector side;
    EXPECT_EQ(framesUntil(side, Change::BecameStuck, 0.02f, 0.0f, 0.0f, 0.35f, 200), -1);  // 0.35 is upright
}

TEST(CarStuckDetector, FreedOnlyWhenUprightAndFastForConfirmTime) {
    CarStuckDetector d;
    framesUntil(d, Change::BecameStuck, 0.02f, 0.0f, 0.0f, -1.0f, 200);
    ASSERT_TRUE(d.isStuck());
    // Fast but upside down: never free.
    EXPECT_EQ(framesUntil(d, Change::BecameFree, 0.02f, 0.0f, 20.0f, 0.2f, 100), -1);
    // Upright but 8 km/h is not above the threshold.
    EXPECT_EQ(framesUntil(d, Change::BecameFree, 0.02f, 0.0f, 8.0f, 1.0f, 100), -1);
    // 0.4 s upright above 8 km/h.
    int n = framesUntil(d, Change::BecameFree, 0.02f, 0.0f, 9.0f, 1.0f, 100);
    EXPECT_GE(n, 20);
    EXPECT_LE(n, 21);
    EXPECT_FALSE(d.isStuck());
    EXPECT_EQ(d.stuckTimer(), 0.0f);
    EXPECT_EQ(d.flipTimer(), 0.0f);
}

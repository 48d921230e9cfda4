// The bot's pedal and wheel rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/autopilot/AutopilotRules.h"

namespace taxi::autopilot {
namespace {

constexpr float kFar = std::numeric_limits<float>::infinity();

TEST(AutopilotRules, TargetSpeedSlowsForTurnsStopsAndObstacles) {
    SpeedPlan plan;
    plan.cruise = 15.0f;
    plan.corner = 6.5f;
    plan.deceleration = 3.5f;
    plan.stopMargin = 1.0f;
    plan.gap = 6.0f;
    plan.arriveSpeed = 0.0f;
    struct Case {
        const char* what;
        float toTurn, toStop, toObstacle, expected;
    };
    // v = sqrt(v_end^2 + 2 * 3.5 * d), capped at the cruise speed.
    const Case cases[] = {
        {"open road", kFar, kFar, kFar, 15.0f},
        {"turn far off", 100.0f, kFar, kFar, 15.0f},
        {"turn 10 m ahead", 10.0f, kFar, kFar, std::sqrt(6.5f * 6.5f + 70.0f)},
        {"in the turn", 0.0f, kFar, kFar, 6.5f},
        {"stop 15 m ahead", kFar, 15.0f, kFar, std::sqrt(7.0f * 14.0f)},
        {"at the stop", kFar, 0.5f, kFar, 0.0f},
        {"car 10 m ahead", kFar, kFar, 10.0f, std::sqrt(7.0f * 4.0f)},
        {"car inside the gap", kFar, kFar, 3.0f, 0.0f},
        {"the lowest wins", 0.0f, 15.0f, 10.0f, std::sqrt(28.0f)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(targetSpeed(plan, c.toTurn, c.toStop, c.toObstacle), c.expected, 1e-4f) << c.what;

    // Rolling up to the stop: slows to the arrival speed at the stop point, stands past it.
    plan.arriveSpeed = 2.0f;
    EXPECT_NEAR(targetSpeed(plan, kFar, 15.0f, kFar), std::sqrt(4.0f + 7.0f * 14.0f), 1e-4f);
    EXPECT_NEAR(targetSpeed(plan, kFar, 1.01f, kFar), 2.0f, 0.05f);
    EXPECT_EQ(targetSpeed(plan, kFar, 0.5f, kFar), 0.0f);

    // What holds the speed down: the stop only when it is lower than the turn and the obstacle.
    EXPECT_TRUE(stopHolds(plan, kFar, 15.0f, kFar));
    EXPECT_TRUE(stopHolds(plan, 40.0f, 15.0f, 40.0f));
    EXPECT_FALSE(stopHolds(plan, 5.0f, 15.0f, kFar));
    EXPECT_FALSE(stopHolds(plan, kFar, 15.0f, 10.0f));
    EXPECT_FALSE(stopHolds(plan, kFar, 500.0f, kFar));  // far off: the cruise speed
}

TEST(AutopilotRules, PedalsAndWheel) {
    struct Case {
        float speed, target, throttle;
        bool brake;
    };
    const Case cases[] = {
        {0, 10, 1.0f, false},      // far below: full throttle
        {9, 10, 0.6f, false},      // 0.25 + 0.35 * 1
        {10.5f, 10, 0.0f, false},  // a little above: coast
        {13, 10, 0.0f, true},      // well above: brake
        {0.2f, 0.1f, 0.0f, true},  // hold at a standstill
    };
    for (const Case& c : cases) {
        const Pedals p = pedals(c.speed, c.target);
        EXPECT_NEAR(p.throttle, c.throttle, 1e-5f) << c.speed << " -> " << c.target;
        EXPECT_EQ(p.brake, c.brake) << c.speed << " -> " << c.target;
    }
    // Held tighter to the plan (slowing for the stop): a little above it already brakes.
    EXPECT_TRUE(pedals(10.6f, 10.0f, 0.5f).brake);
    EXPECT_FALSE(pedals(10.4f, 10.0f, 0.5f).brake);
    EXPECT_NEAR(signedAngle(0, 1, 1, 0), 90.0f, 1e-4f);    // facing north, aim east: right
    EXPECT_NEAR(signedAngle(0, 1, -1, 1), -45.0f, 1e-4f);  // north-west: left
    EXPECT_NEAR(signedAngle(1, 0, 1, 0), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(steering(12.5f), 0.5f);
    EXPECT_FLOAT_EQ(steering(-90.0f), -1.0f);
}

}  // namespace
}  // namespace taxi::autopilot

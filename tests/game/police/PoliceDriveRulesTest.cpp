// The police driving rules with the default settings.
#include <gtest/gtest.h>

#include <vector>

#include "game/police/PoliceDriveRules.h"

namespace taxi::police {
namespace {

using eng::Vec3;

const PoliceCarAISettings kS;

TEST(PoliceDriveRules, ChaseTopSpeedFromBoostAndCongestion) {
    struct Case {
        float distance;
        int congestion;
        float top;
    };
    // 145 x boost x lerp(1, 0.55, congestion / 4): boost 1 up to 35 m, 1.35 from 130 m on.
    const Case cases[] = {
        {20.0f, 0, 145.0f},         {82.5f, 0, 145.0f * 1.175f},
        {200.0f, 0, 195.75f},       {200.0f, 2, 195.75f * 0.775f},
        {20.0f, 4, 145.0f * 0.55f}, {20.0f, 9, 145.0f * 0.55f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ChaseTopSpeed(kS, CatchUpBoost(c.distance), c.congestion), c.top, 0.01f)
            << c.distance << " m, " << c.congestion << " rays";
}

TEST(PoliceDriveRules, CornerLimit) {
    // Straight road: the top speed. A right angle 10 m ahead in a patrol: severity
    // invlerp(18, 120, 90) = 0.706, limit lerp(75, 15, 0.706) = 32.6, inside the reach of 24 m.
    std::vector<Vec3> straight{{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}};
    EXPECT_FLOAT_EQ(SpeedLimit(kS, AnalyseWay(straight), 75.0f, false), 75.0f);
    std::vector<Vec3> corner{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
    WayShape w = AnalyseWay(corner);
    EXPECT_NEAR(w.maxCornerAngle, 90.0f, 0.01f);
    EXPECT_NEAR(w.distanceToCorner, 10.0f, 0.01f);
    EXPECT_NEAR(SpeedLimit(kS, w, 75.0f, false), 75.0f - 60.0f * (72.0f / 102.0f), 0.05f);
    // In a chase at 145: severity x 0.9, slowest 0.3 x 145, reach 1.5 x 145/70 x 24 = 74.6 m.
    const float sev = 0.9f * 72.0f / 102.0f;
    EXPECT_NEAR(SpeedLimit(kS, w, 145.0f, true), 145.0f + (43.5f - 145.0f) * sev, 0.05f);
    // Far beyond 1.6 x reach the corner does not count yet.
    std::vector<Vec3> far{{0, 0, 0}, {0, 0, 200}, {10, 0, 200}};
    EXPECT_FLOAT_EQ(SpeedLimit(kS, AnalyseWay(far), 145.0f, true), 145.0f);
}

TEST(PoliceDriveRules, ThrottleAndBrake) {
    struct Case {
        const char* what;
        float v, L;
        bool aggressive;
        Obstacle o;
        float motor, brake;
    };
    const float bf = kS.brakeForce;
    const Case cases[] = {
        // Straight patrol at 72 km/h with a limit of 75: cruise on 0.15 x acceleration.
        {"cruise", 72.0f, 75.0f, false, {}, 0.15f * 1800.0f, 0.0f},
        // Far below the limit: lerp(0.35, 1, 1 - 0/75) x acceleration.
        {"pull away", 0.0f, 75.0f, false, {}, 1800.0f, 0.0f},
        // Chasing near the limit: 0.25 x chaseAcceleration.
        {"chase cruise", 142.0f, 145.0f, true, {}, 0.25f * 4200.0f, 0.0f},
        {"emergency", 50.0f, 145.0f, true, {true, 3.0f, false, 0.0f}, 0.0f, bf},
        // Chase follow at 4.1 m (f = 4.9): k = invlerp(4.9, 3.2, 4.1) = 0.47.
        {"chase follow",
         50.0f,
         145.0f,
         true,
         {true, 4.1f, false, 0.0f},
         0.75f * 4200.0f * (1 - 0.8f / 1.7f),
         0.18f * (0.8f / 1.7f) * bf},
        {"chase pulls away", 50.0f, 145.0f, true, {true, 4.1f, true, -5.0f}, 0.9f * 4200.0f, 0.0f},
        // Patrol closing in on a moving car at 5 m (f = 7): k = invlerp(7, 3.2, 5) = 0.526.
        {"patrol closing", 50.0f, 75.0f, false, {true, 5.0f, true, 5.0f}, 0.0f, (2.0f / 3.8f + 0.25f) * bf},
        // Too fast with no corner: brake (v - L) / L x 0.4.
        {"overspeed", 100.0f, 50.0f, false, {}, 0.0f, bf * 0.4f},
    };
    for (const Case& c : cases) {
        Pedals p =
            ThrottleAndBrake(kS, c.v, c.L, c.aggressive, 1.0f, c.o, std::numeric_limits<float>::infinity());
        EXPECT_NEAR(p.motor, c.motor, 0.5f) << c.what;
        EXPECT_NEAR(p.brake, c.brake, 0.5f) << c.what;
    }
}

TEST(PoliceDriveRules, ProgressAndRecoverySteer) {
    // Passed: near; near and behind the nose; or beyond the waypoint along the segment.
    const Vec3 fwd{0, 0, 1};
    EXPECT_TRUE(WaypointPassed(kS, {0, 0, 4}, {0, 0, -10}, {0, 0, 0}, fwd));
    EXPECT_TRUE(WaypointPassed(kS, {0, 0, -12}, {0, 0, -30}, {0, 0, 0}, fwd));
    EXPECT_FALSE(WaypointPassed(kS, {0, 0, 12}, {0, 0, -10}, {0, 0, 0}, fwd));
    EXPECT_TRUE(WaypointPassed(kS, {20, 0, 0}, {20, 0, -50}, {0, 0, 1}, fwd));
    // Backing toward a waypoint behind on the right: full angle; ahead: 0.55 of it; clamped to 32.
    EXPECT_NEAR(RecoverySteer(kS, true, {1, 0, -4}, 1.0f), 14.036f, 0.01f);
    EXPECT_NEAR(RecoverySteer(kS, true, {1, 0, 4}, 1.0f), 0.55f * 14.036f, 0.01f);
    EXPECT_FLOAT_EQ(RecoverySteer(kS, true, {-10, 0, -1}, 1.0f), -32.0f);
    EXPECT_FLOAT_EQ(RecoverySteer(kS, false, {}, -1.0f), -32.0f);
}

}  // namespace
}  // namespace taxi::police

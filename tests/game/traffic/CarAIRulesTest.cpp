// The traffic driver's pure decisions against the numbers of the driving rules.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "engine/core/Format.h"
#include "game/traffic/CarAIRules.h"

namespace taxi::carai {
namespace {

using eng::Vec3;

const CarAISettings kDefaults{};

// Horizontal unit direction yawDeg from north toward east.
Vec3 dir(float yawDeg) {
    float a = yawDeg * eng::kDeg2Rad;
    return {std::sin(a), 0.0f, std::cos(a)};
}

// A road that runs straight north to a bend at (0, 0, bendAt) and then east.
std::vector<Vec3> bendAhead(float bendAt, float angleDeg = 90.0f) {
    float a = angleDeg * eng::kDeg2Rad;
    Vec3 out{std::sin(a), 0.0f, std::cos(a)};
    std::vector<Vec3> pts{{0, 0, 0}, {0, 0, bendAt}};
    for (int i = 1; i <= 5; ++i) pts.push_back(Vec3{0, 0, bendAt} + out * (10.0f * static_cast<float>(i)));
    return pts;
}

TEST(CarAICorner, NinetyDegreeBendLimitsAndBraking) {
    struct Case {
        float bendAt;
        float limit;
        bool brakesAt30;  // corner braking at 30 km/h
    };
    // 20 m: sharpness 0.7 -> lerp(50, 8, 0.7) = 20.6; 30 m: faded to 32.36 and still within
    // 1.2 x 25 = 30 m; 31 m: beyond the braking reach although the limit still fades.
    const Case cases[] = {
        {20.0f, 20.6f, true}, {30.0f, 32.36f, false}, {31.0f, 50.0f + (20.6f - 50.0f) * 0.52f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bendAt);
        auto pts = bendAhead(c.bendAt);
        PathAnalysis a = AnalysePath(pts, 5);
        EXPECT_NEAR(a.maxCornerAngle, 90.0f, 1e-3f);
        EXPECT_NEAR(a.distanceToMaxCorner, c.bendAt, 1e-3f);
        float L = CornerSpeedLimit(kDefaults, a.maxCornerAngle, a.totalPathCurvature, a.distanceToMaxCorner);
        EXPECT_NEAR(L, c.limit, 0.01f);
        EXPECT_EQ(ShouldBrakeForCorner(kDefaults, a.maxCornerAngle, a.distanceToMaxCorner, 30.0f, L),
                  c.brakesAt30);
    }
}

TEST(CarAICorner, BrakingReachEndsAtThirtyMetres) {
    auto at30 = AnalysePath(bendAhead(30.0f), 5);
    auto at31 = AnalysePath(bendAhead(31.0f), 5);
    float L30 =
        CornerSpeedLimit(kDefaults, at30.maxCornerAngle, at30.totalPathCurvature, at30.distanceToMaxCorner);
    float L31 =
        CornerSpeedLimit(kDefaults, at31.maxCornerAngle, at31.totalPathCurvature, at31.distanceToMaxCorner);
    EXPECT_TRUE(
        ShouldBrakeForCorner(kDefaults, at30.maxCornerAngle, at30.distanceToMaxCorner, L30 + 3.5f, L30));
    EXPECT_FALSE(
        ShouldBrakeForCorner(kDefaults, at30.maxCornerAngle, at30.distanceToMaxCorner, L30 + 3.0f, L30));
    EXPECT_FALSE(ShouldBrakeForCorner(kDefaults, at31.maxCornerAngle, at31.distanceToMaxCorner, 50.0f, L31));
    // Beyond 1.5 x 25 m the corner no longer limits at all.
    EXPECT_FLOAT_EQ(CornerSpeedLimit(kDefaults, 90.0f, 90.0f, 37.5f), 50.0f);
}

TEST(CarAICorner, CornerBrakeIsAtLeastAFifthAbove23_6) {
    auto a = AnalysePath(bendAhead(20.0f), 5);
    float L = CornerSpeedLimit(kDefaults, a.maxCornerAngle, a.totalPathCurvature, a.distanceToMaxCorner);
    for (float v : {23.7f, 30.0f, 50.0f}) {
        SCOPED_TRACE(v);
        ASSERT_TRUE(ShouldBrakeForCorner(kDefaults, a.maxCornerAngle, a.distanceToMaxCorner, v, L));
        DriveTargets t{500.0f, 0.0f, false};
        NormalDrive(kDefaults, v, L, true, a.distanceToMaxCorner, t);
        EXPECT_EQ(t.targetMotorTorque, 0.0f);
        EXPECT_TRUE(t.isBraking);
        EXPECT_GE(t.targetBrakeTorque, 0.2f * kDefaults.brakeForce);
        EXPECT_LE(t.targetBrakeTorque, kDefaults.brakeForce);
    }
    EXPECT_FALSE(ShouldBrakeForCorner(kDefaults, a.maxCornerAngle, a.distanceToMaxCorner, 23.6f, L));
}

TEST(CarAICorner, StraightRoadAndWindingRoad) {
    // Straight: no corner, the limit is maxSpeed.
    std::vector<Vec3> straight;
    for (int i = 0; i < 7; ++i) straight.push_back({0, 0, 10.0f * static_cast<float>(i)});
    auto s = AnalysePath(straight, 5);
    EXPECT_LT(s.maxCornerAngle, kDefaults.cornerAngleThreshold);
    EXPECT_FLOAT_EQ(
        CornerSpeedLimit(kDefaults, s.maxCornerAngle, s.totalPathCurvature, s.distanceToMaxCorner), 50.0f);
    // Five 25 degree bends: each mild (sharpness 0.05) but winding 0.7 x (125-20)/160 dominates.
    float L = CornerSpeedLimit(kDefaults, 25.0f, 125.0f, 10.0f);
    EXPECT_NEAR(L, 50.0f - 42.0f * (0.7f * 105.0f / 160.0f), 1e-3f);
}

TEST(CarAICorner, CoincidentWaypointsAreSkipped) {
    // A doubled waypoint gives a zero segment: that step adds neither angle nor distance.
    std::vector<Vec3> pts{{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {0, 0, 20}, {10, 0, 20}, {20, 0, 20}};
    auto a = AnalysePath(pts, 4);
    EXPECT_NEAR(a.maxCornerAngle, 90.0f, 1e-3f);
    EXPECT_NEAR(a.totalPathCurvature, 90.0f, 1e-3f);
    // 10 to the first node, the doubled node's 0 m segment is skipped, then 10 more.
    EXPECT_NEAR(a.distanceToMaxCorner, 20.0f, 1e-3f);
}

TEST(CarAIDriving, SpeedKeepingBands) {
    struct Case {
        float v, L;
        bool wasBraking;
        float motor, brake;
        bool braking;
    };
    const float A = kDefaults.acceleration, B = kDefaults.brakeForce;
    const Case cases[] = {
        {0.0f, 50.0f, false, A, 0.0f, false},          // standing: full torque
        {40.0f, 50.0f, false, A * 0.3f, 0.0f, false},  // 1 - 0.8, raised to 0.3
        {20.0f, 50.0f, false, A * 0.6f, 0.0f, false},  // 1 - 0.4
        {49.0f, 50.0f, true, 0.2f * A, 0.0f, false},   // inside the band, under the limit: hold
        {53.0f, 50.0f, false, 0.0f, 0.0f, false},      // over: coast when not braking
        {53.0f, 50.0f, true, 0.0f, 0.1f * B, true},    // over: light brake held while braking
        {0.0f, 0.0f, false, 0.2f * A, 0.0f, false},    // L = 0 and standing: inside the band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v=" << c.v << " L=" << c.L << " braking=" << c.wasBraking);
        DriveTargets t{123.0f, c.wasBraking ? 777.0f : 0.0f, c.wasBraking};
        NormalDrive(kDefaults, c.v, c.L, false, 100.0f, t);
        EXPECT_NEAR(t.targetMotorTorque, c.motor, 1e-2f);
        EXPECT_NEAR(t.targetBrakeTorque, c.brake, 1e-2f);
        EXPECT_EQ(t.isBraking, c.braking);
    }
    // Inside the band above the limit while braking: the brake target is left alone.
    DriveTargets t{0.0f, 777.0f, true};
    NormalDrive(kDefaults, 51.0f, 50.0f, false, 100.0f, t);
    EXPECT_EQ(t.targetBrakeTorque, 777.0f);
    EXPECT_TRUE(t.isBraking);
}

TEST(CarAIFollow, GapAndBrakeShare) {
    // gap = 10 + 0.15 v; k runs from 0 at the gap to 1 at the emergency distance.
    EXPECT_FLOAT_EQ(FollowGap(kDefaults, 0.0f), 10.0f);
    EXPECT_FLOAT_EQ(FollowGap(kDefaults, 40.0f), 16.0f);
    struct Case {
        float v, dist;
        float brake;
        bool braking;
    };
    const float B = kDefaults.brakeForce;
    // Static obstacle: brake k x brakeForce, braking from k > 0.3.
    const Case statics[] = {{0.0f, 10.0f, 0.0f, false},
                            {0.0f, 7.0f, 0.5f * B, true},
                            {0.0f, 4.0f, B, true},
                            {40.0f, 10.0f, 0.5f * B, true},
                            {0.0f, 8.5f, 0.25f * B, false}};
    for (const Case& c : statics) {
        SCOPED_TRACE(testing::Message() << "v=" << c.v << " d=" << c.dist);
        DriveTargets t{500.0f, 0.0f, false};
        Follow(kDefaults, c.v, 50.0f, c.dist, false, 0.0f, t);
        EXPECT_EQ(t.targetMotorTorque, 0.0f);
        EXPECT_NEAR(t.targetBrakeTorque, c.brake, 1e-2f);
        EXPECT_EQ(t.isBraking, c.braking);
    }
}

TEST(CarAIFollow, MovingObstacle) {
    const float A = kDefaults.acceleration, B = kDefaults.brakeForce;
    // Closing at 5 km/h, 7 m at standstill: k = 0.5 + 0.2.
    DriveTargets t{500.0f, 0.0f, false};
    Follow(kDefaults, 0.0f, 50.0f, 7.0f, true, 5.0f, t);
    EXPECT_EQ(t.targetMotorTorque, 0.0f);
    EXPECT_NEAR(t.targetBrakeTorque, 0.7f * B, 1e-2f);
    EXPECT_TRUE(t.isBraking);

    // Pulling away, more than 8 m ahead: 0.6 x acceleration while below min(42.5, L).
    struct Pull {
        float v, L, dist;
        bool accelerates;
    };
    const Pull pulls[] = {{40.0f, 50.0f, 9.0f, true},  {42.4f, 50.0f, 9.0f, true},
                          {42.5f, 50.0f, 9.0f, false}, {25.0f, 20.6f, 9.0f, false},
                          {20.0f, 20.6f, 9.0f, true},  {20.0f, 50.0f, 8.0f, false}};
    for (const Pull& p : pulls) {
        SCOPED_TRACE(testing::Message() << "v=" << p.v << " L=" << p.L << " d=" << p.dist);
        DriveTargets u{111.0f, 222.0f, true};
        Follow(kDefaults, p.v, p.L, p.dist, true, -5.0f, u);
        if (p.accelerates) {
            EXPECT_FLOAT_EQ(u.targetMotorTorque, 0.6f * A);
            EXPECT_EQ(u.targetBrakeTorque, 0.0f);
            EXPECT_FALSE(u.isBraking);
        } else if (p.dist > 8.0f) {
            // Too fast to speed up: the wanted controls stay as they were, only braking ends.
            EXPECT_EQ(u.targetMotorTorque, 111.0f);
            EXPECT_EQ(u.targetBrakeTorque, 222.0f);
            EXPECT_FALSE(u.isBraking);
        }
    }

    // Same speed, 7 m at 20 km/h: gap 13, k = 6/9; light brake and a little motor.
    DriveTargets m{};
    Follow(kDefaults, 20.0f, 50.0f, 7.0f, true, 0.0f, m);
    float k = 6.0f / 9.0f;
    EXPECT_NEAR(m.targetBrakeTorque, 0.4f * k * B, 1e-2f);
    EXPECT_NEAR(m.targetMotorTorque, 0.35f * A * (1.0f - k), 1e-2f);
    EXPECT_TRUE(m.isBraking);
}

TEST(CarAIPeople, PlayerAvoid) {
    struct Case {
        bool has;
        float dist;
        Vec3 to;
        bool avoid;
    };
    const Case cases[] = {
        {false, 1.0f, {0, 0, 1}, false},  // no player
        {true, 6.0f, {0, 0, 6}, true},    // exactly 1.5 x 4
        {true, 6.01f, {0, 0, 6}, false},  // just beyond
        {true, 3.0f, dir(59.5f), true},   // just inside 60 degrees
        {true, 3.0f, dir(60.5f), false},  // just outside
        {true, 3.0f, {0, 0, -3}, false},  // behind
        {true, 0.0f, {0, 0, 0}, true},    // on top of the car: undefined angle counts as in front
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d=" << c.dist << " to=" << c.to.x << "," << c.to.z);
        EXPECT_EQ(PlayerAvoid(kDefaults, c.has, c.dist, Vec3::forward(), c.to), c.avoid);
    }
}

TEST(CarAIPeople, PlayerWatching) {
    // The player looks north; the car lies in the direction 'to' from the player.
    struct Case {
        float dist;
        Vec3 to;
        bool watching;
    };
    const Case cases[] = {
        {90.0f, {0, 0, 1}, false},                                 // far, in view
        {60.0f, {0, 0, -1}, false},                                // facing away (180)
        {60.0f, dir(150.0f), false}, {60.0f, dir(120.5f), false},  // just beyond 120
        {60.0f, dir(119.5f), true},                                // just inside
        {79.9f, {0, 0, 1}, true},    {40.0f, {0, 0, -1}, true},    // close: whichever way the player faces
        {40.0f, {0, 0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d=" << c.dist << " to=" << c.to.x << "," << c.to.z);
        EXPECT_EQ(IsPlayerWatching(true, c.dist, Vec3::forward(), c.to), c.watching);
    }
    EXPECT_FALSE(IsPlayerWatching(false, 1.0f, Vec3::forward(), Vec3::forward()));
    // Undefined angle (player exactly on the car's spot far away cannot happen; no facing): distance only.
    EXPECT_TRUE(IsPlayerWatching(true, 70.0f, Vec3{}, Vec3::forward()));
}

TEST(CarAIUnstick, OvertakeConditionsAndSide) {
    struct Case {
        bool detected;
        float dist, left, right;
        bool ok;
        int side;
    };
    const Case cases[] = {
        {true, 5.0f, 3.0f, 3.0f, false, 1},    // 3 m each side: no room
        {true, 9.0f, 10.0f, 10.0f, false, 1},  // wall at 9 > 0.8 x 10
        {true, 8.0f, 10.0f, 10.0f, true, 1},   // at 8 it may; equal room goes right
        {true, 5.0f, 6.0f, 3.9f, true, -1},    // more room on the left
        {true, 5.0f, 3.9f, 4.0f, true, 1},    {false, 1.0f, 10.0f, 10.0f, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d=" << c.dist << " l=" << c.left << " r=" << c.right);
        EXPECT_EQ(CanOvertake(kDefaults, c.detected, c.dist, c.left, c.right), c.ok);
        EXPECT_EQ(OvertakeSide(c.left, c.right), c.side);
    }
    EXPECT_TRUE(OvertakeFinished(10.01f, 10.0f, 20.0f, 10.0f, 0.0f));
    EXPECT_FALSE(OvertakeFinished(10.0f, 10.0f, 20.0f, 10.0f, 0.0f));
    EXPECT_TRUE(OvertakeFinished(0.0f, 10.0f, 5.9f, 10.0f, 0.0f));
    EXPECT_TRUE(OvertakeFinished(0.0f, 10.0f, 20.0f, 0.4f, 2.5f));
    EXPECT_FALSE(OvertakeFinished(0.0f, 10.0f, 20.0f, 0.4f, 2.0f));
}

// The back-off: it starts only with 6 m free behind the car's position and no car in front, ends
// after 2 s, after 3 m,
// with something nearer than 4 m behind, or stalled; its wheels turn against the forward steer and
// it reverses at half the drive up to 8 km/h. A detour that got the car less than 3 m went nowhere.
TEST(CarAIUnstick, BackOffAndStalledDetour) {
    EXPECT_TRUE(MayBackOff(false, 6.0f));
    EXPECT_FALSE(MayBackOff(false, 5.9f));
    EXPECT_FALSE(MayBackOff(true, 10.0f));  // a car in front may move on
    struct Case {
        float now, moved, rear, v, stuck;
        bool finished;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 6.0f, 5.0f, 0.0f, false},  // reversing, room behind
        {2.01f, 1.0f, 6.0f, 5.0f, 0.0f, true},  // past its 2 s (it began at 0)
        {1.0f, 3.0f, 6.0f, 5.0f, 0.0f, true},   // gone its 3 m
        {1.0f, 1.0f, 3.9f, 5.0f, 0.0f, true},   // something close behind
        {1.0f, 1.0f, 4.0f, 5.0f, 0.0f, false}, {1.0f, 0.1f, 6.0f, 0.4f, 2.5f, true},  // stalled
        {1.0f, 0.1f, 6.0f, 0.4f, 2.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackOffFinished(c.now, kBackOffTime, c.moved, c.rear, c.v, c.stuck), c.finished)
            << c.now << " " << c.moved << " " << c.rear << " " << c.v << " " << c.stuck;
    // A route 50 degrees to the left: reversing with the wheels full right swings the nose left.
    EXPECT_EQ(BackOffSteer(kDefaults, -50.0f), 30.0f);
    EXPECT_EQ(BackOffSteer(kDefaults, 12.0f), -12.0f);
    EXPECT_EQ(BackOffMotor(kDefaults, 7.9f), -500.0f);
    EXPECT_EQ(BackOffMotor(kDefaults, 8.0f), 0.0f);
    EXPECT_TRUE(OvertakeStalled(2.9f));
    EXPECT_FALSE(OvertakeStalled(3.0f));
}

// After a detour: the best waypoint ahead, unless it is more than 30 m off and the old one exists.
TEST(CarAIUnstick, WaypointAfterADetour) {
    EXPECT_EQ(NodeAfterDetour(7, 12.0f, 5, true), 7);
    EXPECT_EQ(NodeAfterDetour(7, 30.0f, 5, true), 7);
    EXPECT_EQ(NodeAfterDetour(40, 111.5f, 5, true), 5);
    EXPECT_EQ(NodeAfterDetour(40, 111.5f, 5, false), 40);
}

TEST(CarAIUnstick, TeleportNodeChoice) {
    const int n = 6;
    std::set<int> occupied, missing;
    auto exists = [&](int j) { return !missing.count(j); };
    auto occ = [&](int j) { return occupied.count(j) > 0; };
    // Free: the waypoint two after the current target.
    EXPECT_EQ(FindSafeTeleportNode(n, 4, exists, occ), 0);
    occupied = {0, 1};
    EXPECT_EQ(FindSafeTeleportNode(n, 4, exists, occ), 2);
    // All occupied: the last one examined, which is current + 1.
    occupied = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(FindSafeTeleportNode(n, 4, exists, occ), 5);
    EXPECT_EQ(FindSafeTeleportNode(n, 5, exists, occ), 0);
    // All occupied and current + 1 destroyed: the last existing one examined.
    missing = {5};
    EXPECT_EQ(FindSafeTeleportNode(n, 4, exists, occ), 4);
    // None exist: WrapIndex(current + 2).
    missing = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(FindSafeTeleportNode(n, 4, exists, occ), 0);
}

TEST(CarAIUnstick, StuckClock) {
    StuckClock c;
    c.lastPosition = {0, 0, 0};
    int dueAt = -1;
    for (int step = 0; step < 400 && dueAt < 0; ++step)
        if (StuckStep(c, 0.02f, {0, 0, 0.01f}, 0.1f, false)) dueAt = step;
    // Eight half-second checks without moving: about 4 s.
    EXPECT_NEAR(static_cast<float>(dueAt + 1) * 0.02f, 4.0f, 0.1f);
    // Moving 0.3 per check, or a body faster than 1 m/s, resets it.
    StuckClock d;
    d.stuckTimer = 3.5f;
    d.posCheckTimer = 0.49f;
    EXPECT_FALSE(StuckStep(d, 0.02f, {0, 0, 0.3f}, 0.0f, false));
    EXPECT_EQ(d.stuckTimer, 0.0f);
    d.stuckTimer = 3.5f;
    d.posCheckTimer = 0.49f;
    EXPECT_FALSE(StuckStep(d, 0.02f, d.lastPosition, 1.0f, false));
    EXPECT_EQ(d.stuckTimer, 0.0f);
    // While overtaking the timer grows but nothing is due.
    StuckClock e;
    e.stuckTimer = 3.5f;
    e.posCheckTimer = 0.49f;
    EXPECT_FALSE(StuckStep(e, 0.02f, e.lastPosition, 0.0f, true));
    EXPECT_EQ(e.stuckTimer, 4.0f);
}

TEST(CarAISteering, TargetLimitAndSmoothing) {
    // Look-ahead grows from 4 m at 5 km/h to 16 m at maxSpeed and shrinks in sharp corners.
    EXPECT_FLOAT_EQ(SteerLookAhead(kDefaults, 0.0f, 0.0f), 4.0f);
    EXPECT_FLOAT_EQ(SteerLookAhead(kDefaults, 50.0f, 0.0f), 16.0f);
    EXPECT_FLOAT_EQ(SteerLookAhead(kDefaults, 50.0f, 90.0f), 16.0f * 0.4f);
    // The target walks along the road past the current waypoint.
    std::vector<Vec3> pts{{0, 0, 0}, {0, 0, 5}, {0, 0, 15}, {10, 0, 15}};
    EXPECT_EQ(SteerTarget(pts, 4.0f), (Vec3{0, 0, 5}));
    Vec3 t = SteerTarget(pts, 12.0f);
    EXPECT_NEAR(t.z, 12.0f, 1e-4f);
    t = SteerTarget(pts, 20.0f);
    EXPECT_NEAR(t.x, 5.0f, 1e-4f);
    EXPECT_NEAR(t.z, 15.0f, 1e-4f);
    EXPECT_EQ(SteerTarget(pts, 100.0f), (Vec3{10, 0, 15}));
    // Behind the car the angle is taken against z = 0.5, so it stays below 90 degrees.
    EXPECT_NEAR(WantedSteerAngle({1, 0, 1}), 45.0f, 1e-3f);
    EXPECT_NEAR(WantedSteerAngle({-1, 0, -5}), -63.43495f, 1e-3f);
    EXPECT_FLOAT_EQ(SteerLimit(kDefaults, 10.0f), 30.0f);
    EXPECT_FLOAT_EQ(SteerLimit(kDefaults, 50.0f), 12.0f);
    EXPECT_NEAR(SmoothSteer(kDefaults, 0.0f, 10.0f, 0.0f, 0.02f), 0.8f, 1e-5f);
    EXPECT_NEAR(SmoothSteer(kDefaults, 0.0f, 10.0f, 50.0f, 0.02f), 0.4f, 1e-5f);
}

TEST(CarAIControls, SmoothingRatesAndMotorCut) {
    const float dt = 0.02f;
    AppliedControls c{};
    DriveTargets full{1000.0f, 0.0f, false};
    SmoothControls(kDefaults, dt, full, c);
    EXPECT_FLOAT_EQ(c.currentMotorTorque, 80.0f);  // 4 x 1000 x 0.02
    DriveTargets brake{1000.0f, 3000.0f, true};
    SmoothControls(kDefaults, dt, brake, c);
    EXPECT_FLOAT_EQ(c.currentBrakeTorque, 300.0f);  // 5 x 3000 x 0.02
    EXPECT_FLOAT_EQ(c.currentMotorTorque, 160.0f);
    SmoothControls(kDefaults, dt, brake, c);
    SmoothControls(kDefaults, dt, brake, c);
    // Brake above 0.3 x brakeForce cuts the motor.
    EXPECT_FLOAT_EQ(c.currentBrakeTorque, 900.0f);
    EXPECT_FLOAT_EQ(c.currentMotorTorque, 320.0f);  // 0.3 x brakeForce is not above it yet
    SmoothControls(kDefaults, dt, brake, c);
    EXPECT_FLOAT_EQ(c.currentBrakeTorque, 1200.0f);
    EXPECT_EQ(c.currentMotorTorque, 0.0f);
}

TEST(CarAIProgress, WaypointPassedAndRayLengths) {
    Vec3 prev{0, 0, 0}, n{0, 0, 20};
    EXPECT_TRUE(WaypointPassed(kDefaults, n, prev, {0, 0, 15.1f}, Vec3::forward()));  // within 5
    EXPECT_FALSE(WaypointPassed(kDefaults, n, prev, {0, 0, 14.9f}, Vec3::forward()));
    EXPECT_TRUE(WaypointPassed(kDefaults, n, prev, {-3, 0, 15}, {0, 0, -1}));          // near, seen behind
    EXPECT_TRUE(WaypointPassed(kDefaults, n, prev, {30, 0, 20.5f}, Vec3::forward()));  // beyond its line
    // A designer threshold below a right angle: a near waypoint 70 degrees off the nose is passed.
    CarAISettings wide = kDefaults;
    wide.nodePassedAngle = 60.0f;
    const Vec3 off70{std::sin(70.0f * eng::kDeg2Rad), 0, std::cos(70.0f * eng::kDeg2Rad)};
    EXPECT_TRUE(WaypointPassed(wide, n, prev, n - off70 * 10.0f, Vec3::forward()));
    EXPECT_FALSE(WaypointPassed(kDefaults, n, prev, n - off70 * 10.0f, Vec3::forward()));
    EXPECT_FLOAT_EQ(DistanceToSegment({31, 0, 10}, prev, n), 31.0f);
    EXPECT_FLOAT_EQ(DistanceToSegment({0, 0, -3}, prev, n), 3.0f);
    EXPECT_FLOAT_EQ(RayLength(kDefaults, 0.0f, 50.0f), 25.0f);
    EXPECT_FLOAT_EQ(RayLength(kDefaults, -8.0f, 0.0f), 20.0f);
    EXPECT_FLOAT_EQ(RayLength(kDefaults, 18.0f, 50.0f), 14.0f);
    EXPECT_FLOAT_EQ(RayLength(kDefaults, -30.0f, 50.0f), 8.0f);
}

// With a memo the analysis is the one without, step after step, also after a waypoint moved (its
// bends are worked out anew) and after the car moved on a waypoint.
TEST(CarAIPath, RememberedBendsGiveTheSameAnalysis) {
    std::vector<Vec3> loop;
    for (int k = 0; k < 12; ++k) loop.push_back({20.0f * std::cos(0.5f * k), 0, 20.0f * std::sin(0.5f * k)});
    BendMemo memo;
    Vec3 pts[7];
    for (int step = 0; step < 40; ++step) {
        if (step == 15) loop[4].x += 3.0f;  // a designer drags a waypoint
        if (step == 25) loop[5] = loop[6];  // two waypoints on top of each other
        const int first = step / 4;
        pts[0] = {0.5f * step, 0, -3};
        for (int i = 0; i < 6; ++i) pts[i + 1] = loop[(first + i) % loop.size()];
        const PathAnalysis plain = AnalysePath(pts, 5);
        const PathAnalysis kept = AnalysePath(pts, 5, first, &memo);
        EXPECT_EQ(kept.maxCornerAngle, plain.maxCornerAngle) << step;
        EXPECT_EQ(kept.totalPathCurvature, plain.totalPathCurvature) << step;
        EXPECT_EQ(kept.distanceToMaxCorner, plain.distanceToMaxCorner) << step;
    }
}

// The status texts are built from whole numbers without the format parser; they must read as the
// format writes them: halves away from zero, no "-0", the float's exact value deciding a near half.
TEST(CarAIStatus, WholeNumbersReadAsTheFixedFormat) {
    const float cases[] = {0.0f,
                           -0.0f,
                           0.4f,
                           -0.4f,
                           0.5f,
                           -0.5f,
                           1.5f,
                           2.5f,
                           -2.5f,
                           20.6f,
                           32.36f,
                           49.99f,
                           std::nextafter(0.5f, 0.0f),
                           std::nextafter(2.5f, 3.0f),
                           8388607.5f,
                           123456789.0f,
                           -999999872.0f,
                           1e9f,
                           -3e12f,
                           INFINITY,
                           -INFINITY,
                           NAN};
    for (float v : cases) EXPECT_EQ(WholeNumberText(v), eng::format("{0:F0}", v)) << v;
}

}  // namespace
}  // namespace taxi::carai

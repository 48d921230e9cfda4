// Order numbers, index wrapping and nearest-node scoring on plain positions.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/road/WaypointQueries.h"

namespace taxi::waypoints {
namespace {

using eng::Vec3;

TEST(WaypointNumber, FromNames) {
    struct Case {
        const char* name;
        int32_t number;
    };
    const Case cases[] = {
        {"CarWayPoint (12)", 12},
        {"CarWayPoint", 0},
        {"CarWayPoint ()", 0},
        {"CarWayPoint (1a2)", 12},
        {"CarWayPoint (3) (4)", 3},
        {"CarWayPoint (0)", 0},
        {"CarWayPoint (007)", 7},
        {"CarWayPoint7 (5)", 5},    // digits before '(' are not collected
        {"CarWayPoint )(5)", 0},    // ')' ends the scan before anything is collected
        {"CarWayPoint ((2(3", 23},  // a second '(' is just another skipped character
        {"CarWayPoint (-4)", 4},    // the sign is skipped, not parsed
        {"CarWayPoint (2147483647)", 2147483647},
        {"CarWayPoint (2147483648)", 0},  // out of 32-bit range
        {"CarWayPoint (99999999999999)", 0},
        {"CarWayPoint (000000000000042)", 42},
        {"(8)", 8},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetNumber(c.name), c.number) << c.name;
}

TEST(WaypointIndex, WrapIndexFoldsBothWays) {
    struct Case {
        int i, n, expected;
    };
    const Case cases[] = {
        {0, 5, 0},  {4, 5, 4},  {5, 5, 0},   {7, 5, 2},           {-1, 5, 4},
        {-5, 5, 0}, {-6, 5, 4}, {-11, 5, 4}, {3, 1, 0},           {-3, 1, 0},
        {0, 0, 0},  {9, 0, 0},  {-9, 0, 0},  {2147483647, 10, 7}, {-2147483647 - 1, 10, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(WrapIndex(c.i, c.n), c.expected) << c.i << " mod " << c.n;
}

// Nodes as optional positions; nullopt is a destroyed waypoint.
struct Nodes {
    std::vector<std::optional<Vec3>> p;
    int n() const { return static_cast<int>(p.size()); }
    auto getter() const {
        return [this](int i, Vec3& out) {
            if (!p[i]) return false;
            out = *p[i];
            return true;
        };
    }
};

TEST(NearestNode, SkipsMissingKeepsFirstOnTiesAndFallsBackToZero) {
    Nodes nodes{{Vec3{10, 0, 0}, std::nullopt, Vec3{-3, 0, 0}, Vec3{3, 0, 0}, Vec3{0, 0, 2}}};
    // The missing node 1 would have been nearest anywhere; it is never chosen.
    EXPECT_EQ(FindClosestNode(nodes.n(), nodes.getter(), {0, 0, 0}), 4);
    nodes.p[4].reset();
    // -3 and +3 tie: the first one found stays.
    EXPECT_EQ(FindClosestNode(nodes.n(), nodes.getter(), {0, 0, 0}), 2);
    Nodes none{{std::nullopt, std::nullopt}};
    EXPECT_EQ(FindClosestNode(none.n(), none.getter(), {0, 0, 0}), 0);
    EXPECT_EQ(FindClosestNodeAheadPolice(none.n(), none.getter(), {0, 0, 0}, {0, 0, 1}), 0);
    EXPECT_EQ(FindClosestNodeAheadTraffic(0, none.getter(), {0, 0, 0}, {0, 0, 1}), 0);
}

TEST(NearestNode, TrafficScoringPenalisesNodesBehind) {
    const Vec3 p{0, 0, 0}, f{0, 0, 1};
    EXPECT_FLOAT_EQ(TrafficAheadScore({0, 0, 5}, p, f), 5.0f);
    EXPECT_FLOAT_EQ(TrafficAheadScore({5, 0, 0}, p, f), 5.0f);  // exactly 90 degrees: no penalty
    EXPECT_FLOAT_EQ(TrafficAheadScore({5, 0, -0.01f}, p, f), 5.00001f + 1000.0f);
    EXPECT_FLOAT_EQ(TrafficAheadScore({0, 0, -2}, p, f), 1002.0f);
    EXPECT_FLOAT_EQ(TrafficAheadScore(p, p, f), 0.0f);  // on the car: angle 0

    // A near node behind loses to a far node ahead; a node behind still wins when alone.
    Nodes nodes{{Vec3{0, 0, -2}, Vec3{0, 0, 40}, Vec3{30, 0, 1}}};
    EXPECT_EQ(FindClosestNodeAheadTraffic(nodes.n(), nodes.getter(), p, f), 2);
    Nodes behind{{Vec3{0, 0, -50}, Vec3{0, 0, -2}}};
    EXPECT_EQ(FindClosestNodeAheadTraffic(behind.n(), behind.getter(), p, f), 1);
}

TEST(NearestNode, PoliceScoringWeighsAngleAndDegenerateForward) {
    const Vec3 p{0, 0, 0}, f{0, 0, 1};
    EXPECT_NEAR(PoliceAheadScore({0, 0, 10}, p, f), 10.0f, 1e-4f);
    EXPECT_NEAR(PoliceAheadScore({10, 0, 0}, p, f), 10.0f + 0.12f * 90.0f, 1e-3f);
    // Just past 120 degrees the extra 20 applies.
    Vec3 at121{std::sin(121.0f * eng::kDeg2Rad) * 10, 0, std::cos(121.0f * eng::kDeg2Rad) * 10};
    EXPECT_NEAR(PoliceAheadScore(at121, p, f), 10.0f + 0.12f * 121.0f + 20.0f, 1e-2f);
    Vec3 at119{std::sin(119.0f * eng::kDeg2Rad) * 10, 0, std::cos(119.0f * eng::kDeg2Rad) * 10};
    EXPECT_NEAR(PoliceAheadScore(at119, p, f), 10.0f + 0.12f * 119.0f, 1e-2f);
    EXPECT_NEAR(PoliceAheadScore({0, 0, -10}, p, {0, 0, 0}), 10.0f, 1e-5f);      // no forward: distance
    EXPECT_NEAR(PoliceAheadScore({0, 0, -10}, p, {0, 0, 0.03f}), 10.0f, 1e-5f);  // |f|^2 <= 0.001
    EXPECT_GT(PoliceAheadScore({0, 0, -10}, p, {0, 0, 0.04f}), 10.0f + 20.0f);
    EXPECT_FLOAT_EQ(PoliceAheadScore(p, p, f), 0.0f);

    // Reversed forward finds the node behind (the recovery search does this).
    Nodes nodes{{Vec3{0, 0, 8}, Vec3{1, 0, -9}}};
    EXPECT_EQ(FindClosestNodeAheadPolice(nodes.n(), nodes.getter(), p, f), 0);
    EXPECT_EQ(FindClosestNodeAheadPolice(nodes.n(), nodes.getter(), p, -f), 1);
    // A node 30 degrees off at 10 m (13.6) beats one dead ahead at 14 m, but not at 13 m.
    Vec3 off30{std::sin(30.0f * eng::kDeg2Rad) * 10, 0, std::cos(30.0f * eng::kDeg2Rad) * 10};
    Nodes a{{Vec3{0, 0, 14}, off30}};
    EXPECT_EQ(FindClosestNodeAheadPolice(a.n(), a.getter(), p, f), 1);
    Nodes b{{Vec3{0, 0, 13}, off30}};
    EXPECT_EQ(FindClosestNodeAheadPolice(b.n(), b.getter(), p, f), 0);
}

}  // namespace
}  // namespace taxi::waypoints

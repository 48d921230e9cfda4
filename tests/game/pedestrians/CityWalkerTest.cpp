// City walkers: the probe-fan steering, stuck detection and the avoided waypoint.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/pedestrians/WalkerSteering.h"
#include "tests/game/pedestrians/PedestrianScene.h"

namespace taxi::test {
namespace {

using eng::Vec3;

float yawOf(const Vec3& d) { return std::atan2(d.x, d.z) * eng::kRad2Deg; }

TEST(WalkerSteeringTest, PicksTheBestOpenHeadingAndStandsWhenNothingIsOpen) {
    struct Case {
        const char* what;
        std::function<float(float)> clearanceAt;  // by probe angle
        bool stands;
        float yaw;
    };
    const Case cases[] = {
        // Straight on is open: wanted heading, unchanged.
        {"all open", [](float) { return 2.5f; }, false, 0.0f},
        // Straight on blocked, +15 open first (ties go to the earlier probe): 0.65 of the way there.
        {"gap at 15", [](float a) { return a == 0.0f ? 0.5f : 2.5f; }, false, 0.65f * 15.0f},
        // Only -30 clears minClearance.
        {"gap at -30", [](float a) { return a == -30.0f ? 2.0f : 0.4f; }, false, 0.65f * -30.0f},
        // Nothing reaches 0.95, the most open is 0.5 at 60: taken as it is.
        {"fallback", [](float a) { return a == 60.0f ? 0.5f : 0.3f; }, false, 60.0f},
        // Everything at or below 0.35: stand.
        {"closed", [](float) { return 0.35f; }, true, 0.0f},
    };
    const Vec3 wanted = WalkerSteering::turn({0, 0, 1}, 40.0f);
    for (const Case& c : cases) {
        auto clearance = [&](const Vec3& d) {
            float a = yawOf(d) - 40.0f;
            if (a < -180.5f) a += 360.0f;
            if (a > 180.5f) a -= 360.0f;
            return c.clearanceAt(std::round(a));
        };
        const Vec3 h = WalkerSteering::steer(wanted, clearance, WalkerSteeringSettings{});
        if (c.stands) {
            EXPECT_EQ(h.sqrLength(), 0.0f) << c.what;
            continue;
        }
        EXPECT_NEAR(h.length(), 1.0f, 1e-4f) << c.what;
        EXPECT_NEAR(yawOf(h) - 40.0f, c.yaw, 0.05f) << c.what;
    }
}

class Walker : public PedestrianScene {
protected:
    // Four walls round p, inner half-size h: no heading has room.
    void pen(const Vec3& p, float h) {
        wall(p + Vec3{0, 1, h + 0.1f}, {2 * h + 0.4f, 2, 0.2f});
        wall(p + Vec3{0, 1, -h - 0.1f}, {2 * h + 0.4f, 2, 0.2f});
        wall(p + Vec3{h + 0.1f, 1, 0}, {0.2f, 2, 2 * h + 0.4f});
        wall(p + Vec3{-h - 0.1f, 1, 0}, {0.2f, 2, 2 * h + 0.4f});
    }
};

TEST_F(Walker, SteersThroughTheGapAtFifteenDegreesAndPassesTheWall) {
    eng::SceneObject* goal = waypoint({10, 0, 8});
    // A wall across the way 2.1 m ahead, with a 1.5 m gap just right of the straight line: the probe
    // at +15 degrees passes through it and scores best.
    wall({10 - 2.475f, 1, 2.9f}, {5.05f, 2, 0.2f});
    wall({10 + 3.275f, 1, 2.9f}, {3.45f, 2, 0.2f});
    CityWalker* w = walkerAt({10, 0, 0.8f});
    w->runChance = 0.0f;
    w->waypoints = {goal};
    run(0.04f);
    EXPECT_NEAR(yawOf(w->GetSteeredDirection({0, 0, 1})), 0.65f * 15.0f, 0.1f);
    // The probes are thin, so the body may catch the gap's edge; backing off and trying again
    // gets it through.
    EXPECT_GT(runUntil(15.0f, [&] { return w->arrivals() > 0; }), 0.0f) << "never arrived";
    EXPECT_GT(w->object().position().z, 3.0f);
}

TEST_F(Walker, AWalkerWithNoRoomIsStuckAndAvoidsItsGoalForSixSeconds) {
    pen({0, 0, 0}, 0.6f);
    std::vector<eng::SceneObject*> wps;
    for (int i = 0; i < 6; ++i) {
        const float a = 1.0472f * static_cast<float>(i);
        wps.push_back(waypoint({8 * std::sin(a), 0, 8 * std::cos(a)}));
    }
    CityWalker* w = walkerAt({0, 0, 0});
    w->runChance = 0.0f;
    const float stuckAt = runUntil(2.0f, [&] { return w->stuckEpisodes() > 0; });
    ASSERT_GT(stuckAt, 0.0f);
    EXPECT_LT(stuckAt, 1.2f);
    const float failedAt = world().clock().time;
    eng::SceneObject* failed = w->lastTarget();
    ASSERT_TRUE(w->failedRecently(failed));
    // Re-routed away from it; then freeze the walker and ask for waypoints ourselves.
    ASSERT_GT(runUntil(2.0f, [&] { return w->lastTarget() != failed; }), 0.0f);
    w->setEnabled(false);
    while (world().clock().time < failedAt + 5.8f) {
        for (int k = 0; k < 5; ++k) EXPECT_NE(w->PickRandomWaypoint(), failed);
        run(0.5f);
    }
    run(0.6f);
    EXPECT_FALSE(w->failedRecently(failed));
    bool offered = false;
    for (int k = 0; k < 60 && !offered; ++k) offered = w->PickRandomWaypoint() == failed;
    EXPECT_TRUE(offered);
}

TEST_F(Walker, ASingleWaypointIsAlwaysTheGoalFailedOrNot) {
    pen({0, 0, 0}, 0.6f);
    eng::SceneObject* only = waypoint({0, 0, 8});
    CityWalker* w = walkerAt({0, 0, 0});
    ASSERT_GT(runUntil(2.0f, [&] { return w->stuckEpisodes() > 0; }), 0.0f);
    EXPECT_TRUE(w->failedRecently(only));
    EXPECT_EQ(w->PickRandomWaypoint(), only);
    run(1.0f);
    EXPECT_EQ(w->lastTarget(), only);
}

}  // namespace
}  // namespace taxi::test

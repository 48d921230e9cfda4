// Progress along a lane polyline.
#include <gtest/gtest.h>

#include <cmath>

#include "game/autopilot/RouteFollower.h"

namespace taxi {
namespace {

using eng::Vec3;

TEST(RouteFollower, ProgressAimAndTurns) {
    // East 50 m, then north 50 m.
    RouteFollower f({{0, 0, 0}, {50, 0, 0}, {50, 0, 50}});
    f.update({10, 0, 1});
    EXPECT_NEAR(f.offset(), 1.0f, 1e-4f);
    EXPECT_NEAR(f.remaining(), 90.0f, 1e-3f);
    const Vec3 aim = f.pointAhead(45.0f);  // round the corner
    EXPECT_NEAR(aim.x, 50.0f, 1e-3f);
    EXPECT_NEAR(aim.z, 5.0f, 1e-3f);
    EXPECT_NEAR(f.distanceToTurn(60.0f, 35.0f), 40.0f, 1e-3f);
    EXPECT_TRUE(std::isinf(f.distanceToTurn(30.0f, 35.0f)));
    // Past the corner (the car moves a little each frame) the turn is behind; the end is the aim at
    // most.
    for (const Vec3 p : {Vec3{30, 0, 0}, Vec3{45, 0, 0}, Vec3{50, 0, 5}, Vec3{50, 0, 20}}) f.update(p);
    EXPECT_NEAR(f.remaining(), 30.0f, 1e-3f);
    EXPECT_TRUE(std::isinf(f.distanceToTurn(60.0f, 35.0f)));
    EXPECT_NEAR(f.pointAhead(100.0f).z, 50.0f, 1e-4f);
}

TEST(RouteFollower, ProgressNeverRunsBackOrSkipsToALaterPass) {
    // Out and back along the same street, 2 m apart: standing at the start of the way back must not
    // read as the end of the way out, nor the reverse.
    RouteFollower f({{0, 0, 0}, {100, 0, 0}, {100, 0, 4}, {0, 0, 4}});
    f.update({30, 0, 0});
    f.update({20, 0, 0});  // rolled back a little
    EXPECT_NEAR(f.remaining(), 70.0f + 4.0f + 100.0f, 1e-3f);
    f.update({30, 0, 3.5f});  // nearer the way back, which lies segments away
    EXPECT_NEAR(f.remaining(), 174.0f, 1e-3f);
    EXPECT_TRUE(RouteFollower({{1, 0, 1}}).empty());
}

}  // namespace
}  // namespace taxi

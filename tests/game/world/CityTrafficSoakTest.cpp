// Traffic in the real city: the "Gameplay" scene with its 30 traffic cars, stepped headless at a
// fixed frame time for simulated minutes. Most cars keep making progress along the loop, they are
// rarely rescued, none is left off the road, and the spawner keeps its count and its ring.
// TAXI_SOAK_SECONDS sets the simulated time (the Release benchmark bench_traffic runs 10 minutes).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "tests/game/world/CityTrafficSoak.h"

namespace taxi::test {
namespace {

float soakSeconds(float fallback) {
    if (const char* s = std::getenv("TAXI_SOAK_SECONDS")) return static_cast<float>(std::atof(s));
    return fallback;
}

// The player stands at the garage as the game starts it, or walks the loop at 10 m/s, so that the
// spawn ring sweeps the whole city and every corner of the loop gets driven.
class CityTrafficSoakTest : public ::testing::TestWithParam<float> {};

TEST_P(CityTrafficSoakTest, ThirtyCarsRoundThePlayer) {
    eng::log::setConsoleLevel(eng::LogLevel::Warning);
    CitySoakOptions o;
    o.seconds = soakSeconds(60.0f);
    o.playerSpeed = GetParam();
    CityTrafficSoak city(o);
    ASSERT_TRUE(city.ready());
    // The scene's own traffic settings.
    EXPECT_EQ(city.spawner()->maxCars, 30);
    CitySoakResult r = city.run();
    eng::log::setConsoleLevel(eng::LogLevel::Info);
    r.print(GetParam() > 0.0f ? "city soak, player walking the loop"
                              : "city soak, player standing at the garage");
    const SoakStats& s = r.stats;

    EXPECT_GT(s.carsSeen, 20);
    // The start's cars leave with the rest once the player has walked away from them.
    EXPECT_GE(s.windows, 40);
    EXPECT_GE(s.progressShare(), 0.9f);
    // Rescues are rare: a car that has to teleport or overtake was stuck for 4 s.
    EXPECT_LE(s.teleports, s.carsSeen / 10 + 2);
    EXPECT_LE(s.overtakes, s.carsSeen / 10 + 2);
    // Nobody is left off the road, nor spends long beside it.
    EXPECT_EQ(s.carsFarOffAtEnd, 0);
    EXPECT_LT(s.worstOffRoad, 5.0f);
    EXPECT_LT(r.onPavement, r.samples / 50 + 1);
    // In their lane: hardly ever more than 2.5 m from the loop's line, even out of the corners.
    EXPECT_LT(r.offLane, r.samples / 50 + 1);
    EXPECT_LT(r.worstOffLane, 6.0f);
    // Nothing piles up in the junctions.
    EXPECT_LT(r.standingInJunction, r.samples / 50 + 1);

    // The spawner: at most maxCars, spawns only in its ring, nothing kept beyond it.
    EXPECT_GT(s.spawns, 20);
    EXPECT_LE(s.maxCarCount, 30);
    EXPECT_EQ(s.countViolations, 0);
    EXPECT_EQ(s.ringViolations, 0);
    EXPECT_EQ(s.removalViolations, 0);
}

INSTANTIATE_TEST_SUITE_P(Player, CityTrafficSoakTest, ::testing::Values(0.0f, 10.0f),
                         [](const auto& info) { return info.param > 0.0f ? "Walking" : "Standing"; });

}  // namespace
}  // namespace taxi::test

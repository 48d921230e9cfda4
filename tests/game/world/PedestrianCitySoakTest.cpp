// Pedestrians in the real city for a simulated minute (TAXI_SOAK_SECONDS for longer; the Release
// benchmark bench_pedestrians runs 10 minutes): walkers arrive and recover from being stuck, the
// walkers' pool fills as the player walks on, reactive pedestrians keep up their ring, and no
// figure ends inside a building, on a roof or under the ground.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "tests/game/world/PedestrianCitySoak.h"

namespace taxi::test {
namespace {

TEST(PedestrianCitySoakTest, WalkersAndReactivePedestriansRoundAWalkingPlayer) {
    eng::log::setConsoleLevel(eng::LogLevel::Warning);
    setenv("TAXI_PEDESTRIANS", "walkers", 1);
    CitySoakOptions o;
    const char* env = std::getenv("TAXI_SOAK_SECONDS");
    o.seconds = env ? static_cast<float>(std::atof(env)) : 60.0f;
    PedestrianCitySoak soak(o);
    unsetenv("TAXI_PEDESTRIANS");
    ASSERT_TRUE(soak.ready());
    PedestrianSoakResult r = soak.run();
    eng::log::setConsoleLevel(eng::LogLevel::Info);
    r.print("pedestrian soak, player walking the loop");

    EXPECT_GE(r.maxActiveWalkers, 10);  // those left behind the walking player go to the pool
    EXPECT_LE(r.maxActiveWalkers, 15);
    // Legs run to waypoints anywhere in the city, so in a minute only a few end.
    EXPECT_GT(r.arrivals, 0);
    EXPECT_GT(r.maxPooled, 0);
    EXPECT_GE(r.maxReactive, 15);
    EXPECT_EQ(r.walkersByTheLoop, 0);  // the barriers keep them out of the cars' sensor reach
    EXPECT_TRUE(r.misplaced.empty());
    EXPECT_LT(r.misplacedSamples, r.figureSamples / 100 + 1);
}

}  // namespace
}  // namespace taxi::test

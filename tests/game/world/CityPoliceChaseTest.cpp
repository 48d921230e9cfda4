// Police in the real city, briefly: they reach a player who stops on the road and arrest, they
// keep moving in a chase, and they lose a player who drives into the garage. The long chase soak is in
// bench/police.
#include <gtest/gtest.h>

#include "tests/game/world/CityPoliceChase.h"

namespace taxi::test {
namespace {

TEST(CityPoliceChase, StoppedInTheOpenIsArrested) {
    CityPoliceChase chase;
    ASSERT_TRUE(chase.ready());
    chase.placeCar(300.0f);
    ChaseStats s = chase.run(60.0f, 3, 300.0f, 0.0f, false);
    EXPECT_GE(s.arrests, 1);
    EXPECT_EQ(s.escapes, 0);
    EXPECT_GT(s.inSight, 0);
    EXPECT_LT(s.median(), 15.0f);
}

TEST(CityPoliceChase, TheGarageLosesThePolice) {
    CityPoliceChase chase;
    ASSERT_TRUE(chase.ready());
    chase.placeCar(0.0f);
    // A chase round the loop first: no police car stands still for half of it.
    ChaseStats chased = chase.run(30.0f, 3, 0.0f, 11.0f, false);
    chased.print("chase round the loop among the city's walkers");
    EXPECT_LT(chased.worstStandingShare, 0.5f);
    EXPECT_EQ(chased.spawned, 3);
    ASSERT_GT(chase.wanted().wantedLevel, 0);
    ASSERT_GT(chase.wanted().GetActivePoliceCount(), 0);
    chase.hideInGarage();
    ChaseStats s = chase.run(2.0f, 3, 0.0f, 0.0f, false);
    EXPECT_EQ(chase.wanted().wantedLevel, 0);
    EXPECT_EQ(s.escapes, 1);
    EXPECT_EQ(s.arrests, 0);
    for (const auto& r : chase.wanted()._activePoliceCars)
        if (r.get()) {
            EXPECT_TRUE(r->IsReleasedFromWanted());
        }
}

}  // namespace
}  // namespace taxi::test

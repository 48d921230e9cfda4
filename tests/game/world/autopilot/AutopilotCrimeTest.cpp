// The bot in crime mode in the real city, headless: started in the player's own garage car, it gets
// out, steals a traffic car, is wanted, is either caught or gets away, and then steals the next car.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "game/autopilot/Autopilot.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/police/WantedSystem.h"
#include "game/signals/GameSignals.h"
#include "tests/game/world/autopilot/AutopilotSceneFixture.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

TEST(AutopilotCrime, LeavesItsOwnCarStealsOneAndTheNextAfterTheChase) {
    test::AutopilotScene scene("crime");
    eng::LogCapture log;
    testutil::HeadlessWorld g;
    g.chooseCar();
    ASSERT_TRUE(g->loadScene("Gameplay"));
    Autopilot* bot = test::findBot(g.world());
    ASSERT_NE(bot, nullptr);
    ASSERT_NE(WantedSystem::Instance.get(), nullptr);
    // Hiding a quarter of the usual time clears a star: the same chase, a shorter run.
    WantedSystem::Instance->hiddenSecondsPerStar = 15.0f;
    std::vector<eng::Ref<eng::SceneObject>> stolen;
    SignalSubscriptions subs;
    subs.add(GameSignals::of(g.world()).carStolen, [&](eng::SceneObject* car) { stolen.emplace_back(car); });
    int mostWanted = 0;
    const auto thefts = [&] { return log.count("Autopilot: crime: stole a car"); };
    const float took = g.until(150.0f, [&] {
        if (WantedSystem* w = WantedSystem::Instance.get()) mostWanted = std::max(mostWanted, w->wantedLevel);
        return bot->arrests + bot->escapes > 0 && thefts() >= 2;
    });
    EXPECT_GT(took, 0.0f) << bot->status << ": " << thefts() << " thefts, " << bot->arrests << " arrests, "
                          << bot->escapes << " escapes";
    EXPECT_GE(thefts(), 1);
    EXPECT_GE(mostWanted, 1);
    EXPECT_TRUE(log.contains("Autopilot: arrested") || log.contains("Autopilot: escaped the police"));
    EXPECT_GE(bot->crimes, thefts());
    EXPECT_EQ(bot->passengerAlerts, 0);
    // A new car each time, never its own.
    std::set<eng::SceneObject*> cars;
    for (const eng::Ref<eng::SceneObject>& r : stolen)
        if (eng::SceneObject* car = r.get()) {
            EXPECT_TRUE(cars.insert(car).second) << car->name << " stolen twice";
            EXPECT_FALSE(car->getComponent<PlayerOwnedCar>()) << car->name;
        }
    subs.clear();
}

}  // namespace
}  // namespace taxi

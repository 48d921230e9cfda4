// The bot in the real city, headless: a player who chose the garage's first car gets in it, picks
// passengers up and delivers them, and every event is written as it happens.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/autopilot/Autopilot.h"
#include "game/world/GameScenes.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

struct AutopilotScene {
    explicit AutopilotScene(const std::string& mode) {
        SceneOptions o;
        o.autopilot = true;
        o.autopilotMode = mode;
        setSceneOptions(o);
        registerGameScenes();
    }
    ~AutopilotScene() { setSceneOptions({}); }
};

Autopilot* findBot(eng::World& world) {
    eng::SceneObject* o = world.find("Autopilot");
    return o ? o->getComponent<Autopilot>() : nullptr;
}

TEST(AutopilotCity, DeliversPassengersOnTheDefaultSeed) {
    // The full bound (10 passengers in 10 minutes on this seed and seeds 1 to 5) is measured by
    // bench/game; under the sanitizers the suite drives to the first delivery.
    AutopilotScene scene("taxi");
    eng::LogCapture log;
    testutil::HeadlessWorld g(1);
    g.chooseCar();
    ASSERT_TRUE(g->loadScene("Gameplay"));
    Autopilot* bot = findBot(g.world());
    ASSERT_NE(bot, nullptr);
    EXPECT_GT(g.until(150.0f, [&] { return bot->delivered >= 1; }), 0.0f) << bot->status;
    EXPECT_EQ(bot->boarded, 1);
    EXPECT_EQ(bot->crimes, 0);  // its own car: no theft
    EXPECT_TRUE(log.containsPrefix("Autopilot: boarded passenger 1 ("));
    EXPECT_TRUE(log.containsPrefix("Autopilot: delivered passenger 1, fare "));
}

}  // namespace
}  // namespace taxi

// The bot whose car cannot move at all (held fast, as if wedged) in the real city: once it has got
// nowhere for long it holds gas and brake until the car's own rescue puts it back on the road.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "game/autopilot/Autopilot.h"
#include "game/player/CarController.h"
#include "game/player/EnterCar.h"
#include "tests/game/world/autopilot/AutopilotSceneFixture.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

using test::AutopilotScene;
using test::findBot;

TEST(AutopilotRescue, AWedgedCarIsPutBackOnTheRoad) {
    AutopilotScene scene("taxi");
    testutil::HeadlessWorld g(1);
    g.chooseCar();
    ASSERT_TRUE(g->loadScene("Gameplay"));
    Autopilot* bot = findBot(g.world());
    ASSERT_NE(bot, nullptr);
    EnterCar* e = bot->player.get();
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < 60 && !(e->driving && bot->status == "to the passenger"); ++i) g.seconds(1.0f);
    ASSERT_TRUE(e->driving) << bot->status;
    eng::SceneObject* car = e->nearestCar.get();
    ASSERT_NE(car, nullptr);
    auto* body = car->getComponent<eng::RigidBody>();
    ASSERT_NE(body, nullptr);
    body->setKinematic(true);  // nothing but a teleport moves it now
    auto* controller = car->getComponent<CarController>();
    ASSERT_NE(controller, nullptr);
    // Longer than a stand and a back-off: the back-offs alone never let it fire.
    controller->stuckTimeRequired = 12.0f;
    const eng::Vec3 at = car->position();
    float moved = 0.0f;
    for (int i = 0; i < 60 && moved < 1.0f; ++i) {
        g.seconds(0.5f);
        moved = std::max(moved, eng::Vec3::distance(car->position(), at));
    }
    EXPECT_GE(bot->rescues, 1) << bot->status;
    EXPECT_GT(moved, 1.0f) << "the car was never put back on the road: " << bot->status;
}

}  // namespace
}  // namespace taxi

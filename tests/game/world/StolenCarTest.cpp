// A traffic car stolen in the real city: it stood still for the player in front of it, and once
// the player is in, full throttle gets it moving within a second.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "game/player/CarController.h"
#include "game/player/EnterCar.h"
#include "game/traffic/CarAI.h"
#include "game/world/GameScenes.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

using eng::SceneObject;

// At the tests' frame time and at the 10 frames a second of a software-rendered window, where
// fewer physics steps fall in each frame.
class StolenCar : public ::testing::TestWithParam<float> {};

TEST_P(StolenCar, FullThrottleMovesAStoppedTrafficCarWithinASecond) {
    testutil::HeadlessWorld c(7, GetParam());
    registerGameScenes();
    ASSERT_TRUE(c->loadScene("Gameplay"));
    c.seconds(2.0f);
    SceneObject* player = c->findWithTag("Player");
    auto cars = c->findObjectsOfType<CarAI>();
    ASSERT_FALSE(cars.empty());
    SceneObject* car = &cars.front()->object();
    auto* body = car->getComponent<eng::RigidBody>();

    // The driver stops for the player standing in the lane ahead.
    player->setPosition(car->position() + car->forward() * 9.0f);
    c.seconds(3.0f);
    ASSERT_LT(body->velocity().length(), 0.5f) << "the traffic car should have stopped for the player";

    player->setPosition(car->find("EnterPosition")->position());
    eng::ScriptedInput* in = &c.input();
    in->tapKey(eng::Key::F);
    c.frames(3);
    ASSERT_TRUE(player->getComponent<EnterCar>()->driving);
    EXPECT_FALSE(car->getComponent<CarAI>()->enabled());
    // The driver's last brake and motor torque are gone with the driver.
    for (eng::Wheel* w : car->getComponentsInChildren<eng::Wheel>(true)) EXPECT_EQ(w->brakeTorque, 0.0f);

    in->pressKey(eng::Key::W);
    c.seconds(1.0f);
    EXPECT_GT(car->getComponent<CarController>()->speed, 5.0f);
    EXPECT_FALSE(body->isKinematic());
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, StolenCar, ::testing::Values(0.02f, 0.1f));

}  // namespace
}  // namespace taxi

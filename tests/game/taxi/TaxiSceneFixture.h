// A small taxi scene: flat ground, a game manager, the player with a car-entry behaviour placed
// straight into cars (driving flags set directly), plain cars with a body, a crash counter and an
// arrow, a PassengerSpawner with its texts, and passengers cloned from a minimal template.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/GameLayers.h"
#include "game/player/CarCrashDetector.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/progress/GameManager.h"
#include "game/signals/GameSignals.h"
#include "game/taxi/Passenger.h"
#include "game/taxi/PassengerSpawner.h"
#include "game/taxi/PassengerWalkAway.h"

namespace taxi::test {

// Tests put a car and a passenger in place, call drive, and then let time pass with run or
// runUntil; nothing moves between those calls. GoogleTest builds a new fixture for each test, so
// objects and clock do not carry over, but cases looped inside one test share a world and must
// clean up after themselves.
class TaxiScene : public ::testing::Test {
protected:
    // Fifty frames a second: the 0.3 s between pickup tests is 15 frames, and the usual run(0.4f)
    // after drive is 20, enough for one test.
    static constexpr float kDt = 0.02f;

    eng::World world;
    // These pointers do not own anything; the objects belong to the world and a pointer dangles
    // once its object is destroyed.
    GameManager* gm = nullptr;
    eng::SceneObject* player = nullptr;
    EnterCar* entry = nullptr;
    PassengerSpawner* spawner = nullptr;
    eng::SceneObject* passengerTemplate = nullptr;
    eng::Text* status = nullptr;
    eng::Text* amount = nullptr;
    eng::Text* coinText = nullptr;

    void SetUp() override {
        world.system<eng::PhysicsWorld>();
        world.system<eng::Input>();
        eng::SceneObject* ground = world.createObject("Ground");
        ground->layer = GameLayers::Ground;
        // The box is 1 m thick, so its centre at -0.5 puts the walking surface at y = 0, the
        // height at which tests place passengers.
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<eng::BoxCollider>()->setSize({600, 1, 600});
        gm = world.createObject("GameManager")->addComponent<GameManager>();
        player = world.createObject("Player");
        player->tag = "Player";
        entry = player->addComponent<EnterCar>();

        // Derived fixtures look this object up by the name "Canvas" to hang their own widgets on,
        // so the name has to stay.
        eng::SceneObject* canvas = world.createObject("Canvas");
        canvas->addComponent<eng::Canvas>();
        status = text(canvas, "StatusText");
        amount = text(canvas, "RewardAmountText");
        coinText = text(canvas, "CoinText");

        passengerTemplate = world.createObject("Passenger");
        eng::SceneObject* icon = world.createObject("WaitingIcon", passengerTemplate);
        icon->setLocalPosition({0, 2.3f, 0});
        passengerTemplate->addComponent<Passenger>()->waitingIcon = icon;
        passengerTemplate->addComponent<PassengerWalkAway>();
        // Marked last, when the icon and both components are in place, so that clones get them
        // all. The template itself must not count as a passenger: one test expects a single
        // Passenger in the whole scene.
        passengerTemplate->markAsTemplate();

        eng::SceneObject* so = world.createObject("PassengerSpawner");
        spawner = so->addComponent<PassengerSpawner>();
        spawner->player = player;
        spawner->statusText = status;
        spawner->rewardAmountText = amount;
        spawner->coinText = coinText;
        spawner->passengerTemplates.emplace_back(passengerTemplate);
        // Nothing spawns on its own unless a test gives the spawner points.
        spawner->waypointsParent = world.createObject("NoPoints");
    }

    // The parent can be any UI object; derived fixtures also pass a slider bar or a toast.
    eng::Text* text(eng::SceneObject* canvas, const std::string& name) {
        eng::SceneObject* o = world.createObject(name, canvas);
        o->addComponent<eng::RectTransform>();
        return o->addComponent<eng::Text>();
    }

    GameSignals& signals() { return GameSignals::of(world); }

    // A car body at pos facing +Z, floating (no gravity) so a test sets its speed exactly.
    eng::SceneObject* makeCar(const std::string& name, const eng::Vec3& pos, bool own = true) {
        eng::SceneObject* car = world.createObject(name);
        car->tag = "Car";
        car->layer = GameLayers::Car;
        car->setPosition(pos);
        car->addComponent<eng::BoxCollider>()->setSize({1.8f, 1.0f, 4.2f});
        auto* rb = car->addComponent<eng::RigidBody>();
        rb->setUseGravity(false);
        rb->setMass(1200.0f);
        car->addComponent<CarCrashDetector>();
        // Without this component the car counts as stolen to the classy passengers.
        if (own) car->addComponent<PlayerOwnedCar>();
        eng::SceneObject* arrow = world.createObject("ArrowIndicator", car);
        arrow->setLocalPosition({0, 2, 0});
        // The arrow starts hidden, so a test that finds it active knows the ride switched it on.
        arrow->setActive(false);
        return car;
    }
    // The velocity points along +X, sideways for a car facing +Z, so pickup has to judge the speed
    // in whatever direction the car moves.
    void setSpeed(eng::SceneObject* car, float mps) {
        car->getComponent<eng::RigidBody>()->setVelocity({mps, 0, 0});
    }
    // The player at the wheel of car (or out of it).
    void drive(eng::SceneObject* car) {
        // The car must exist, as its position is read here. The player is moved once and does not
        // follow, so a car that is repositioned needs another drive call if the player's place
        // matters.
        entry->nearestCar = car;
        entry->driving = entry->insideCar = true;
        player->setPosition(car->position());
    }
    // nearestCar keeps its old value; just the two flags say that nobody is driving.
    void getOut() { entry->driving = entry->insideCar = false; }

    Passenger* placePassenger(const eng::Vec3& at, const eng::Vec3& destination,
                              PassengerType type = PassengerType::Normal, float allowance = 0.0f,
                              float patience = 45.0f) {
        eng::SceneObject* o = world.instantiate(*passengerTemplate, at, eng::Quat::identity());
        Passenger* p = o->getComponent<Passenger>();
        // Init comes before any frame runs on the clone. The defaults give 45 s of patience and an
        // allowance of 0, which means no time limit.
        p->Init(destination, entry, patience, type, allowance);
        return p;
    }

    void run(float seconds) {
        // Adding one half rounds to the nearest frame. A plain cast could lose one when the
        // division lands just under a whole number, as 14.999 would become 14 instead of 15.
        const int n = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
    // The condition is tested after each frame, so at least one frame passes even if it already
    // holds. The result is the world's clock, not the time waited, and -1 means it did not come
    // true in time; callers therefore check for a value above 0.
    template <class P>
    float runUntil(float maxSeconds, P&& pred) {
        const int n = static_cast<int>(maxSeconds / kDt + 0.5f);
        for (int i = 1; i <= n; ++i) {
            world.frame(kDt);
            if (pred()) return world.clock().time;
        }
        return -1.0f;
    }
};

}  // namespace taxi::test

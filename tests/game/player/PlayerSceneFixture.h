// A small driving scene for player-control tests: a ground box, a car made of a body and four
// wheels with its anchors, the player on foot, road waypoints and a game manager, stepped at a
// fixed frame time with scripted input.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/common/GameLayers.h"
#include "game/player/CameraRigManager.h"
#include "game/player/CarController.h"
#include "game/player/CarCrashDetector.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerMovement.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/progress/GameManager.h"
#include "game/signals/GameSignals.h"
#include "tests/support/FrameStepping.h"

namespace taxi::test {

class PlayerScene : public ::testing::Test {
protected:
    eng::World world;
    eng::SceneObject* groundObj = nullptr;
    eng::SceneObject* player = nullptr;
    EnterCar* entry = nullptr;
    GameManager* gm = nullptr;
    std::vector<float> reportedDistances;

    void SetUp() override {
        world.system<eng::PhysicsWorld>();
        world.system<eng::Input>();
        groundObj = box("Ground", {0, -0.5f, 0}, {400, 1, 400}, GameLayers::Ground);
        eng::SceneObject* gmObj = world.createObject("GameManager");
        gm = gmObj->addComponent<GameManager>();
        GameManager::distanceDrivenHook = [this](float m) { reportedDistances.push_back(m); };
        player = world.createObject("Player");
        player->tag = "Player";
        player->setPosition({-3, 1.05f, 0});
        auto* cc = player->addComponent<eng::CharacterCapsule>();
        cc->setRadius(0.3f);
        cc->setHeight(1.8f);
        player->addComponent<PlayerMovement>();
        entry = player->addComponent<EnterCar>();
    }
    void TearDown() override { GameManager::distanceDrivenHook = nullptr; }

    GameSignals& signals() { return GameSignals::of(world); }

    eng::ScriptedInput& input() { return *world.system<eng::Input>().scripted(); }

    eng::SceneObject* box(const std::string& name, const eng::Vec3& pos, const eng::Vec3& size,
                          int layer = 0) {
        eng::SceneObject* o = world.createObject(name);
        o->layer = layer;
        o->setPosition(pos);
        o->addComponent<eng::BoxCollider>()->setSize(size);
        return o;
    }

    // A 1,200 kg car facing +Z with its origin at pos, with the anchors of a real car template.
    eng::SceneObject* makeCar(const std::string& name, const eng::Vec3& pos, bool own = true) {
        eng::SceneObject* car = world.createObject(name);
        car->tag = "Car";
        car->layer = GameLayers::Car;
        car->setPosition(pos);
        car->addComponent<eng::BoxCollider>()->setSize({1.8f, 1.0f, 4.2f});
        auto* rb = car->addComponent<eng::RigidBody>();
        rb->setMass(1200.0f);
        auto* ctl = car->addComponent<CarController>();
        const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        const eng::Vec3 at[] = {
            {-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
        eng::Wheel* w[4];
        for (int i = 0; i < 4; ++i) {
            eng::SceneObject* wo = world.createObject(names[i], car);
            wo->setLocalPosition(at[i]);
            w[i] = wo->addComponent<eng::Wheel>();
        }
        ctl->frontLeftWheel = w[0];
        ctl->frontRightWheel = w[1];
        ctl->rearLeftWheel = w[2];
        ctl->rearRightWheel = w[3];
        anchorAt(car, "EnterPosition", {-1.3f, -0.3f, 0.3f});
        anchorAt(car, "DrivingPosition", {-0.4f, 0.0f, 0.2f});
        anchorAt(car, "ExitPosition", {-1.6f, -0.3f, 0.3f});
        if (own) car->addComponent<PlayerOwnedCar>();
        return car;
    }
    eng::SceneObject* anchorAt(eng::SceneObject* parent, const std::string& name, const eng::Vec3& local) {
        eng::SceneObject* a = world.createObject(name, parent);
        a->setLocalPosition(local);
        return a;
    }

    // Road waypoints "CarWayPoint (i)" under one root.
    eng::SceneObject* makeRoad(const std::vector<eng::Vec3>& points) {
        eng::SceneObject* root = world.createObject("Waypoints");
        for (size_t i = 0; i < points.size(); ++i) {
            eng::SceneObject* wp = world.createObject("CarWayPoint (" + std::to_string(i) + ")", root);
            wp->setPosition(points[i]);
        }
        return root;
    }

    void run(float seconds, float dt = testutil::kFrameTime) { testutil::runSeconds(world, seconds, dt); }
    // Runs until pred holds or the time is up; returns the seconds it took (or -1).
    template <class P>
    float runUntil(float maxSeconds, P&& pred, float dt = testutil::kFrameTime) {
        return testutil::runUntil(world, maxSeconds, pred, dt);
    }
    // Lets a freshly built car settle on its wheels.
    void settle() { run(1.0f); }
    // Enters the car (player placed 2 m from it first).
    void enter(eng::SceneObject* car) {
        player->setPosition(car->position() + eng::Vec3{-2, 0, 0});
        entry->TryEnterNearestCar();
        ASSERT_TRUE(entry->driving);
        ASSERT_EQ(entry->nearestCar.get(), car);
    }
    float totalReported() const {
        float s = 0;
        for (float d : reportedDistances) s += d;
        return s;
    }
};

}  // namespace taxi::test

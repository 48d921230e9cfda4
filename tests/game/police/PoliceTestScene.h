// A small police test world: flat ground, a rectangular loop of road waypoints, a game manager,
// the player on foot (capsule, movement, car entry) and the police installed with addPolice on a
// police car body (the traffic test car's body on the "Police" layer, with a light bar). Stepped
// at a fixed frame time.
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
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "game/common/GameLayers.h"
#include "game/player/CarController.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerMovement.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/police/PoliceCarAI.h"
#include "game/police/PoliceSetup.h"
#include "game/police/WantedSystem.h"
#include "game/progress/GameManager.h"
#include "game/signals/GameSignals.h"
#include "tests/game/police/PoliceTestCar.h"
#include "tests/game/traffic/TrafficTestTrack.h"
#include "tests/support/FrameStepping.h"

namespace taxi::test {

class PoliceScene : public ::testing::Test {
protected:
    eng::World world;
    TrafficTrack track;
    eng::SceneObject* player = nullptr;
    EnterCar* entry = nullptr;
    GameManager* gm = nullptr;
    eng::SceneObject* policeTemplate = nullptr;
    eng::SceneObject* station = nullptr;
    WantedSystem* wanted = nullptr;

    // Loop 120 x 80 m round the origin; the player stands on its west side.
    void SetUp() override {
        world.random().setSeed(11);
        world.system<eng::PhysicsWorld>();
        world.system<eng::Input>();
        world.system<eng::UiSystem>().setScreenSize({1280, 720});
        makeGround(world);
        track = makeRectLoop(world, 60.0f, 40.0f);
        gm = world.createObject("GameManager")->addComponent<GameManager>();
        player = world.createObject("Player");
        player->tag = "Player";
        player->layer = GameLayers::Player;
        player->setPosition({-63.0f, 0.05f, 0.0f});
        auto* cc = player->addComponent<eng::CharacterCapsule>();
        cc->setRadius(0.3f);
        cc->setHeight(1.8f);
        cc->setCenter({0, 0.9f, 0});
        player->addComponent<PlayerMovement>();
        entry = player->addComponent<EnterCar>();
        station = world.createObject("PoliceStationSpawn");
        station->setPosition({0, 0.05f, 0});
        policeTemplate = makePoliceCarBody(world, "PoliceCar");
        policeTemplate->setPosition({0, -100, 0});
        policeTemplate->markAsTemplate();
    }

    // Installs the police; call after changing the template or the scene.
    void install(eng::SceneObject* garageZone = nullptr) {
        PoliceSceneLinks links;
        links.policeTemplate = policeTemplate;
        links.waypointRoot = track.root;
        links.player = player;
        links.policeStationSpawn = station;
        links.garageSafeZone = garageZone;
        wanted = addPolice(world.activeScene(), links);
        run(0.02f);
    }
    PoliceCarAI& templateDriver() { return *policeTemplate->getComponent<PoliceCarAI>(); }

    GameSignals& signals() { return GameSignals::of(world); }

    std::vector<PoliceCarAI*> police() {
        std::vector<PoliceCarAI*> out;
        for (auto& r : wanted->_activePoliceCars)
            if (r.get()) out.push_back(r.get());
        return out;
    }
    int livePoliceObjects() {
        int n = 0;
        for (PoliceCarAI* ai : world.findObjectsOfType<PoliceCarAI>())
            if (!ai->object().isTemplate() && !ai->object().pendingDestroy()) ++n;
        return n;
    }

    eng::SceneObject* wall(const std::string& name, const eng::Vec3& centre, const eng::Vec3& size) {
        eng::SceneObject* o = world.createObject(name);
        o->setPosition(centre);
        o->addComponent<eng::BoxCollider>()->setSize(size);
        return o;
    }

    void run(float seconds, float dt = testutil::kFrameTime) { testutil::runSeconds(world, seconds, dt); }
    // Runs until pred holds or the time is up; the seconds it took, or -1.
    template <class P>
    float runUntil(float maxSeconds, P&& pred, float dt = testutil::kFrameTime) {
        return testutil::runUntil(world, maxSeconds, pred, dt);
    }
    static float horizontalDistance(eng::Vec3 a, eng::Vec3 b) {
        a.y = b.y = 0;
        return eng::Vec3::distance(a, b);
    }
};

}  // namespace taxi::test

// A small pedestrian scene: a 60 x 60 m walkable ground (layer "Ground") with a 6 m "Road" strip
// across it along z (x = -3..3), its navigation mesh, an on-foot player, pavement waypoints, and
// figures built like the game's: a reactive pedestrian (car-contact trigger, kinematic body,
// navigation agent, hit volumes tagged "npc"/"npc_head") and a city walker (capsule and body).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavAreas.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/common/GameLayers.h"
#include "game/pedestrians/CityWalker.h"
#include "game/pedestrians/NpcVoiceLink.h"
#include "game/pedestrians/Pedestrians.h"
#include "game/player/PlayerMovement.h"
#include "tests/support/FrameStepping.h"

namespace taxi::test {

// Builds the world that the pedestrian tests run in and the figures they put there. SetUp() calls
// build() for ground, road and player; a test then adds waypoints and walls, calls bake() if its
// figures need the navigation mesh, places figures and steps time with run() or runUntil().
// Figures are instances of a template made on first use and kept until reset(), which replaces the
// whole world. CountingVoice stands in for a voice and only counts the reactions asked of it.
struct CountingVoice : NpcVoiceLink {
    int reactions = 0;
    void PlayReaction() override { ++reactions; }
};

// world_ owns everything; player, onFoot and the template pointers only point into it. After
// reset() build() sets player and onFoot again, but any object pointer a test kept from before is
// dead.
class PedestrianScene : public ::testing::Test {
protected:
    eng::SceneObject* player = nullptr;
    PlayerMovement* onFoot = nullptr;

    eng::World& world() { return *world_; }
    void SetUp() override { build(); }
    // A fresh world with the ground, the road and the player (for each case of a table).
    void reset() {
        // Both templates lived in the old world. Left set, the next pedestrianAt() or walkerAt()
        // would copy from a destroyed object.
        pedTemplate_ = walkerTemplate_ = nullptr;
        // Destroys the old world first; with the assignment alone the new one would be constructed
        // while the old still existed.
        world_.reset();
        world_ = std::make_unique<eng::World>();
        build();
    }
    void build() {
        eng::NavAreas::resetToDefaults();
        world().system<eng::PhysicsWorld>();
        eng::SceneObject* ground = world().createObject("Ground");
        ground->layer = GameLayers::Ground;
        // The box is 1 m thick, so a centre at y = -0.5 puts its top at y = 0, the height at which
        // figures and waypoints are placed.
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<eng::BoxCollider>()->setSize({60, 1, 60});
        // Same box as the collider, so the walkable surface and the physical ground coincide.
        ground->addComponent<eng::NavSource>()->setBox({}, {60, 1, 60});
        auto* road = world().createObject("Road")->addComponent<eng::NavSource>();
        // Two triangles, three corners each, that together cover x = -3 to 3 and z = -30 to 30.
        road->setTriangles({{-3, 0, -30}, {-3, 0, 30}, {3, 0, 30}, {-3, 0, -30}, {3, 0, 30}, {3, 0, -30}});
        road->area = "Road";
        player = world().createObject("Player");
        player->setPosition({-20, 0, -20});
        onFoot = player->addComponent<PlayerMovement>();
    }
    // build() does not bake, so tests that need the mesh call this themselves. A failed ASSERT
    // leaves only this helper, and the test body goes on.
    void bake() { ASSERT_TRUE(world().system<eng::NavMesh>().bake()); }

    // Tag and name can be chosen apart, so a test can offer waypoints that are found by name only.
    eng::SceneObject* waypoint(const eng::Vec3& p, bool tagged = true,
                               const std::string& name = "PedWayPoint") {
        eng::SceneObject* o = world().createObject(name + " (" + std::to_string(nextWaypoint_++) + ")");
        o->setPosition(p);
        if (tagged) o->tag = "waypoint";
        return o;
    }
    // Has a collider but no NavSource: it blocks bodies and probes and adds nothing to the mesh
    // sources. Give a centre at half the height to stand it on the ground.
    eng::SceneObject* wall(const eng::Vec3& centre, const eng::Vec3& size) {
        eng::SceneObject* o = world().createObject("Wall");
        o->setPosition(centre);
        o->addComponent<eng::BoxCollider>()->setSize(size);
        return o;
    }

    // The parts every figure has: a body with the hit volumes and an animator below the root.
    void figureParts(eng::SceneObject* root) {
        eng::SceneObject* body = world().createObject("Body", root);
        body->setLocalPosition({0, 0.95f, 0});
        body->tag = "npc";
        auto* box = body->addComponent<eng::BoxCollider>();
        // The box is centred at 0.95 - 0.1 = 0.85 m and reaches from 0.1 to 1.6 m. The head
        // sphere, centred at 0.95 + 0.7 = 1.65 m, overlaps its top slightly.
        box->setCenter({0, -0.1f, 0});
        box->setSize({0.5f, 1.5f, 0.32f});
        auto* anim = body->addComponent<eng::Animator>();
        anim->addFloat("speed");
        anim->addBool("Walk");
        anim->addTrigger("Run");
        eng::SceneObject* head = world().createObject("Head", body);
        head->setLocalPosition({0, 0.7f, 0});
        head->tag = "npc_head";
        head->addComponent<eng::SphereCollider>()->setRadius(0.17f);
    }
    // A reactive pedestrian template (inactive) or figure.
    eng::SceneObject* pedestrianTemplate(const std::string& name = "Pedestrian") {
        eng::SceneObject* p = world().createObject(name);
        auto* contact = p->addComponent<eng::CapsuleCollider>();
        contact->setTrigger(true);
        // Half of the 1.8 m height, so the capsule stands on the root's origin and a figure can be
        // placed by its feet.
        contact->setCenter({0, 0.9f, 0});
        contact->setRadius(0.4f);
        contact->setHeight(1.8f);
        auto* rb = p->addComponent<eng::RigidBody>();
        rb->setMass(70.0f);
        // Kinematic, so forces and collisions do not push it about.
        rb->setKinematic(true);
        auto* agent = p->addComponent<eng::NavAgent>();
        agent->speed = 1.4f;
        agent->radius = 0.35f;
        agent->stoppingDistance = 0.3f;
        // Must come before the Animator lookup below, because the Animator sits on the Body child
        // made here.
        figureParts(p);
        auto* ped = p->addComponent<Pedestrians>();
        ped->animator = p->getComponentInChildren<eng::Animator>(true);
        ped->ragdoll = p;
        p->markAsTemplate();
        return p;
    }
    // The template is made on the first call and shared by later ones, so changes to one figure do
    // not touch the template.
    Pedestrians* pedestrianAt(const eng::Vec3& at) {
        if (!pedTemplate_) pedTemplate_ = pedestrianTemplate();
        eng::SceneObject* o = world().instantiate(*pedTemplate_, at, eng::Quat::identity());
        return o->getComponent<Pedestrians>();
    }
    eng::SceneObject* walkerTemplate(const std::string& name = "Walker") {
        eng::SceneObject* w = world().createObject(name);
        // Solid, unlike the reactive pedestrian's trigger, so walls stop it. There is no NavAgent
        // either.
        auto* cap = w->addComponent<eng::CapsuleCollider>();
        cap->setCenter({0, 0.9f, 0});
        cap->setRadius(0.3f);
        cap->setHeight(1.8f);
        auto* rb = w->addComponent<eng::RigidBody>();
        rb->setMass(70.0f);
        // Without this the upright capsule, a dynamic body, could tip over on contact.
        rb->setFreezeRotation(true);
        figureParts(w);
        w->addComponent<CityWalker>();
        w->markAsTemplate();
        return w;
    }
    CityWalker* walkerAt(const eng::Vec3& at, float yaw = 0.0f) {
        if (!walkerTemplate_) walkerTemplate_ = walkerTemplate();
        eng::SceneObject* o =
            world().instantiate(*walkerTemplate_, at, eng::Quat::angleAxis(yaw, eng::Vec3::up()));
        return o->getComponent<CityWalker>();
    }

    void run(float seconds, float dt = testutil::kFrameTime) { testutil::runSeconds(world(), seconds, dt); }
    // Tests read a result above zero as the time at which pred came true, and anything else as
    // never within maxSeconds.
    template <class P>
    float runUntil(float maxSeconds, P&& pred, float dt = testutil::kFrameTime) {
        return testutil::runUntil(world(), maxSeconds, pred, dt);
    }

private:
    std::unique_ptr<eng::World> world_ = std::make_unique<eng::World>();
    eng::SceneObject* pedTemplate_ = nullptr;
    eng::SceneObject* walkerTemplate_ = nullptr;
    // Not set back by reset(), so waypoint numbers keep rising through the cases of a table.
    int nextWaypoint_ = 0;
};

}  // namespace taxi::test

// Small helpers for physics scene tests: a world with a ground, boxes, spheres and bodies.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/support/FrameStepping.h"

// Layer slots the tests use, named as a game would name them.
constexpr int kGroundLayer = 8;
constexpr int kPoliceLayer = 9;
constexpr int kNpcLayer = 10;
constexpr int kDeadLayer = 11;
constexpr int kCarLayer = 13;

namespace eng::test {

// GoogleTest makes a new fixture object for each test, so a test starts with its own empty world
// and shares no scene objects with the others.
class PhysicsScene : public ::testing::Test {
protected:
    World world;
    PhysicsWorld& physics() { return world.system<PhysicsWorld>(); }

    // The size is the full width, not half of it: a box at z = 5 that is 0.5 deep has its near
    // face at 4.75. Without a later body() call the collider stays static.
    SceneObject* box(const std::string& name, const Vec3& pos, const Vec3& size, int layer = 0,
                     const Quat& rot = Quat::identity()) {
        SceneObject* o = world.createObject(name);
        o->layer = layer;
        o->setPositionAndRotation(pos, rot);
        o->addComponent<BoxCollider>()->setSize(size);
        return o;
    }
    SceneObject* sphere(const std::string& name, const Vec3& pos, float r, int layer = 0) {
        SceneObject* o = world.createObject(name);
        o->layer = layer;
        o->setPosition(pos);
        o->addComponent<SphereCollider>()->setRadius(r);
        return o;
    }
    RigidBody* body(SceneObject* o, float mass) {
        auto* rb = o->addComponent<RigidBody>();
        rb->setMass(mass);
        return rb;
    }
    // One unit thick and centred at y = -0.5, so the top face lies at y = 0 and heights in the
    // tests are heights above the ground.
    SceneObject* ground(float size = 200.0f) {
        return box("Ground", {0, -0.5f, 0}, {size, 1, size}, kGroundLayer);
    }
    static int countContaining(const LogCapture& c, const std::string& part) {
        int n = 0;
        // The comparison adds 0 or 1, so an entry counts once however often the text occurs in it.
        for (auto& e : c.entries()) n += e.text.find(part) != std::string::npos;
        return n;
    }
    void run(float seconds, float dt = testutil::kFrameTime) { testutil::runSeconds(world, seconds, dt); }
};

}  // namespace eng::test

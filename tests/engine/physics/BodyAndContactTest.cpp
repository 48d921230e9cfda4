// Bodies under gravity, kinematic bodies, collision-begin and trigger-enter notifications, pose sync.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/Collision.h"

namespace eng::test {

namespace {

struct CollisionLog : Behaviour {
    std::vector<std::string> others;
    std::vector<float> speeds;
    int triggers = 0;
    bool destroySelf = false;
    void onCollisionBegin(const Collision& c) override {
        others.push_back(c.collider->object().name);
        speeds.push_back(c.relativeVelocity.length());
        if (destroySelf) world().destroy(&object());
    }
    void onTriggerEnter(Collider& other) override {
        ++triggers;
        others.push_back(other.object().name);
        if (destroySelf) world().destroy(&object());
    }
};

}  // namespace

using BodyTest = PhysicsScene;

TEST_F(BodyTest, BoxFallsAndRestsOnTheGround) {
    ground();
    SceneObject* o = box("Crate", {0, 5, 0}, {1, 1, 1});
    RigidBody* rb = body(o, 20.0f);
    run(0.5f);
    EXPECT_LT(o->position().y, 4.0f);  // the object follows the body
    EXPECT_LT(rb->velocity().y, -2.0f);
    run(3.0f);
    EXPECT_NEAR(o->position().y, 0.5f, 0.05f);
    EXPECT_LT(rb->velocity().length(), 0.05f);
    EXPECT_NEAR(o->up().y, 1.0f, 1e-3f);
}

TEST_F(BodyTest, GameCodeMovingTheObjectTeleportsTheBody) {
    ground();
    SceneObject* o = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    RigidBody* rb = body(o, 20.0f);
    run(0.2f);
    o->setPosition({10, 3, 0});
    rb->setVelocity({});
    run(0.02f);
    EXPECT_NEAR(o->position().x, 10.0f, 1e-3f);
    EXPECT_GT(o->position().y, 2.9f);
    // Queries see the body at its new place after the step.
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({10, 10, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.rigidBody, rb);
    // Non-finite poses are refused with a log line and the body keeps its place.
    LogCapture capture;
    o->setPosition({std::nanf(""), 0, 0});
    run(0.02f);
    EXPECT_TRUE(o->position().isFinite());
    EXPECT_EQ(countContaining(capture, "rejected non-finite position"), 1);
    rb->teleport({std::nanf(""), 0, 0}, Quat::identity());
    rb->setVelocity({0, std::nanf(""), 0});
    rb->addForce({std::nanf(""), 0, 0});
    EXPECT_EQ(countContaining(capture, "rejected non-finite"), 4);
    EXPECT_TRUE(rb->velocity().isFinite());
}

TEST_F(BodyTest, ChildCollidersFormOneCompoundBody) {
    ground();
    SceneObject* car = world.createObject("Car");
    car->setPosition({0, 3, 0});
    SceneObject* front = world.createObject("Front", car);
    front->setLocalPosition({0, 0, 1});
    front->addComponent<BoxCollider>();
    SceneObject* back = world.createObject("Back", car);
    back->setLocalPosition({0, 0, -1});
    back->addComponent<BoxCollider>();
    RigidBody* rb = body(car, 100.0f);
    run(3.0f);
    EXPECT_NEAR(car->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(front->position().z - back->position().z, 2.0f, 1e-3f);
    EXPECT_EQ(front->getComponent<BoxCollider>()->attachedRigidBody(), rb);
    EXPECT_NEAR(rb->centerOfMass().z, 0.0f, 1e-4f);
}

// An animated hit volume (a part moving against its body) moves its piece of the body in place:
// the body is not made anew each step, keeps resting, is held up by the part where it went, and
// queries find the part there. A part that changes size is made anew.
TEST_F(BodyTest, AMovingPartFollowsItsBodyWithoutARebuild) {
    ground();
    SceneObject* figure = world.createObject("Figure");
    figure->setPosition({0, 0.05f, 0});
    auto* cap = figure->addComponent<CapsuleCollider>();
    cap->setCenter({0, 0.9f, 0});
    cap->setRadius(0.3f);
    cap->setHeight(1.8f);
    SceneObject* torso = world.createObject("Torso", figure);
    torso->setLocalPosition({0, 1.2f, 0});
    torso->addComponent<BoxCollider>()->setSize({0.5f, 0.6f, 0.3f});
    RigidBody* rb = body(figure, 70.0f);
    rb->setFreezeRotation(true);
    run(1.0f);
    const float rest = figure->position().y;
    EXPECT_NEAR(rest, 0.0f, 0.02f);
    const int64_t rebuilds = physics().queryStats().bodyRebuilds;
    for (int i = 0; i < 100; ++i) {
        torso->setLocalPosition({0, 1.2f + 0.03f * std::sin(i * 0.3f), 0});
        world.frame(0.02f);
    }
    EXPECT_EQ(physics().queryStats().bodyRebuilds, rebuilds);
    EXPECT_NEAR(figure->position().y, rest, 0.01f);
    EXPECT_LT(rb->velocity().length(), 0.05f);

    auto hitsTorsoAt = [&](float y) {
        RaycastHit h;
        return physics().raycast({-3, y, 0}, Vec3::right(), &h, 6.0f) && &h.collider->object() == torso;
    };
    // Lowered half a metre below the feet: the body now stands on it, 0.5 m higher.
    torso->setLocalPosition({0, -0.2f, 0});
    run(1.0f);
    EXPECT_EQ(physics().queryStats().bodyRebuilds, rebuilds);
    EXPECT_NEAR(figure->position().y, rest + 0.5f, 0.03f);
    EXPECT_TRUE(hitsTorsoAt(figure->position().y - 0.2f));
    EXPECT_FALSE(hitsTorsoAt(figure->position().y + 1.2f));

    // Twice as tall: reaching 0.8 m below the feet, it lifts the body as far.
    torso->setLocalScale({1, 2, 1});
    run(1.0f);
    EXPECT_GT(physics().queryStats().bodyRebuilds, rebuilds);
    EXPECT_NEAR(figure->position().y, rest + 0.8f, 0.03f);
    EXPECT_TRUE(hitsTorsoAt(figure->position().y - 0.75f));
}

TEST_F(BodyTest, KinematicBodyStaysPutWhenHit) {
    SceneObject* wall = box("Wall", {0, 0, 5}, {4, 4, 1});
    RigidBody* k = body(wall, 50.0f);
    k->setKinematic(true);
    SceneObject* ball = sphere("Ball", {0, 0, 0}, 0.5f);
    RigidBody* rb = body(ball, 5.0f);
    rb->setUseGravity(false);
    rb->setVelocity({0, 0, 10});
    auto* log = wall->addComponent<CollisionLog>();
    run(1.0f);
    EXPECT_NEAR(wall->position().z, 5.0f, 1e-5f);
    EXPECT_LT(ball->position().z, 4.5f);
    EXPECT_LE(rb->velocity().z, 0.5f);
    ASSERT_EQ(log->others.size(), 1u);
    EXPECT_EQ(log->others[0], "Ball");
    // Moved by game code it goes where it is put, and switching it dynamic lets it fall.
    k->movePosition({0, 0, 8});
    run(0.02f);
    EXPECT_NEAR(wall->position().z, 8.0f, 1e-4f);
    k->setKinematic(false);
    run(0.5f);
    EXPECT_LT(wall->position().y, -0.5f);
}

TEST_F(BodyTest, CollisionBeginReportsTheImpactSpeedToBothSides) {
    SceneObject* wall = box("Wall", {0, 0, 10}, {4, 4, 1});
    SceneObject* ball = sphere("Ball", {0, 0, 0}, 0.5f);
    RigidBody* rb = body(ball, 5.0f);
    rb->setUseGravity(false);
    rb->setVelocity({0, 0, 12});
    auto* wallLog = wall->addComponent<CollisionLog>();
    auto* ballLog = ball->addComponent<CollisionLog>();
    run(1.5f);
    ASSERT_EQ(wallLog->others.size(), 1u);
    ASSERT_EQ(ballLog->others.size(), 1u);
    EXPECT_EQ(ballLog->others[0], "Wall");
    EXPECT_NEAR(ballLog->speeds[0], 12.0f, 0.05f);
    EXPECT_NEAR(wallLog->speeds[0], 12.0f, 0.05f);
    std::printf("impact at 12 m/s reported as %.3f m/s\n", ballLog->speeds[0]);
}

TEST_F(BodyTest, LayersThatIgnoreEachOtherPassThrough) {
    ground();
    physics().ignoreLayerCollision(kDeadLayer, kGroundLayer);
    SceneObject* o = box("Body", {0, 2, 0}, {1, 1, 1}, kDeadLayer);
    body(o, 10.0f);
    SceneObject* p = box("Other", {3, 2, 0}, {1, 1, 1}, kNpcLayer);
    body(p, 10.0f);
    run(1.0f);
    EXPECT_LT(o->position().y, -1.0f);
    EXPECT_NEAR(p->position().y, 0.5f, 0.05f);
    // A layer change at run time takes effect.
    p->layer = kDeadLayer;
    run(1.0f);
    EXPECT_LT(p->position().y, -1.0f);
}

// A barrier that only one layer meets: a slab that holds the npc box and lets the car box fall
// through, whichever layer the slab itself is on; rays still find it by its own layer.
TEST_F(BodyTest, AColliderThatExcludesLayersHoldsOnlyTheOthers) {
    SceneObject* slab = box("Slab", {0, -0.5f, 0}, {20, 1, 20}, Layers::IgnoreRaycast);
    slab->getComponent<BoxCollider>()->setExcludeLayers(~layerBit(kNpcLayer));
    SceneObject* npc = box("Npc", {0, 2, 0}, {1, 1, 1}, kNpcLayer);
    body(npc, 10.0f);
    SceneObject* car = box("Car", {3, 2, 0}, {1, 1, 1}, kCarLayer);
    body(car, 10.0f);
    run(1.0f);
    EXPECT_NEAR(npc->position().y, 0.5f, 0.05f);
    EXPECT_LT(car->position().y, -1.0f);
    EXPECT_TRUE(physics().raycast({-5, 5, 0}, Vec3::down(), nullptr, 10.0f, kAllLayers));
    EXPECT_FALSE(physics().raycast({-5, 5, 0}, Vec3::down(), nullptr, 10.0f, kDefaultRaycastLayers));
    // Cleared at run time, the slab holds everyone again.
    slab->getComponent<BoxCollider>()->setExcludeLayers(0);
    car->setPosition({3, 2, 0});
    car->getComponent<RigidBody>()->setVelocity({});
    run(1.0f);
    EXPECT_NEAR(car->position().y, 0.5f, 0.05f);
}

TEST_F(BodyTest, TriggerEnterFiresOncePerEntry) {
    SceneObject* zone = box("Zone", {0, 0, 5}, {4, 4, 2});
    zone->getComponent<BoxCollider>()->setTrigger(true);
    auto* zoneLog = zone->addComponent<CollisionLog>();
    SceneObject* ball = sphere("Ball", {0, 0, 0}, 0.5f);
    RigidBody* rb = body(ball, 1.0f);
    rb->setUseGravity(false);
    rb->setVelocity({0, 0, 2});
    auto* ballLog = ball->addComponent<CollisionLog>();
    run(2.5f);  // inside the zone for a while
    EXPECT_GT(ball->position().z, 4.0f);
    EXPECT_EQ(zoneLog->triggers, 1);
    EXPECT_EQ(ballLog->triggers, 1);
    EXPECT_EQ(ballLog->others[0], "Zone");
    run(3.0f);  // out the far side
    rb->setVelocity({0, 0, -4});
    run(2.0f);  // and back in
    EXPECT_EQ(zoneLog->triggers, 2);
    EXPECT_NEAR(rb->velocity().z, -4.0f, 1e-3f);  // triggers do not push
}

TEST_F(BodyTest, BodyDestroyedDuringItsOwnNotificationIsSafe) {
    ground();
    for (int i = 0; i < 5; ++i) {
        SceneObject* o = box("Crate" + std::to_string(i), {i * 2.0f, 1.0f + i, 0}, {1, 1, 1});
        body(o, 10.0f);
        o->addComponent<CollisionLog>()->destroySelf = true;
        SceneObject* child = world.createObject("Part", o);
        child->addComponent<SphereCollider>()->setRadius(0.3f);
        child->addComponent<CollisionLog>()->destroySelf = true;
    }
    SceneObject* zone = box("Zone", {20, 0.5f, 0}, {2, 2, 2});
    zone->getComponent<BoxCollider>()->setTrigger(true);
    SceneObject* b = sphere("Bullet", {20, 3, 0}, 0.1f);
    body(b, 0.1f);
    b->addComponent<CollisionLog>()->destroySelf = true;
    run(3.0f);
    EXPECT_EQ(world.find("Crate0"), nullptr);
    EXPECT_EQ(world.find("Crate4"), nullptr);
    EXPECT_EQ(world.find("Bullet"), nullptr);
    EXPECT_EQ(physics().bodyCount(), 0);
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({0, 10, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.object()->name, "Ground");
}

TEST_F(BodyTest, ClonedBodiesMakeTheirOwnPhysics) {
    ground();
    SceneObject* tpl = box("Template", {0, 1, 0}, {1, 1, 1});
    RigidBody* rb = body(tpl, 30.0f);
    rb->setDrag(0.5f);
    SceneObject* a = world.instantiate(*tpl, {5, 2, 0}, Quat::identity());
    SceneObject* b = world.instantiate(*tpl, {-5, 2, 0}, Quat::identity());
    ASSERT_NE(a->getComponent<RigidBody>()->record(), nullptr);
    EXPECT_NE(a->getComponent<RigidBody>()->record(), b->getComponent<RigidBody>()->record());
    EXPECT_FLOAT_EQ(a->getComponent<RigidBody>()->mass(), 30.0f);
    run(2.0f);
    EXPECT_NEAR(a->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(b->position().x, -5.0f, 0.05f);
    EXPECT_EQ(physics().bodyCount(), 3);
}

}  // namespace eng::test

// Scene queries: nearest hit with masks and triggers, sorted sweeps, overlaps, degenerate input.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"

namespace eng::test {

class QueryTest : public PhysicsScene, public ::testing::WithParamInterface<QueryBackend> {
protected:
    void SetUp() override { physics().setQueryBackend(GetParam()); }
};

TEST_P(QueryTest, RayHitsNearestSolidColliderOnTheMask) {
    box("Trigger", {0, 0, 3}, {2, 2, 0.5f})->getComponent<BoxCollider>()->setTrigger(true);
    box("Police", {0, 0, 5}, {2, 2, 0.5f}, kPoliceLayer);
    box("Wall", {0, 0, 8}, {2, 2, 0.5f});
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.object()->name, "Police");
    EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.75f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidBody, nullptr);

    ASSERT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f, ~layerBit(kPoliceLayer),
                                  QueryTriggers::Ignore));
    EXPECT_EQ(hit.object()->name, "Wall");
    ASSERT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f, kAllLayers, QueryTriggers::Collide));
    EXPECT_EQ(hit.object()->name, "Trigger");
    // The global default hits triggers; turning it off ignores them.
    physics().queriesHitTriggers = false;
    ASSERT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.object()->name, "Police");
    // Too short, or pointing away.
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}, &hit, 2.0f));
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, -1}, &hit));
    // "Ignore Raycast" is left out of the default mask.
    box("Hidden", {0, 0, 1}, {2, 2, 0.5f}, Layers::IgnoreRaycast);
    ASSERT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.object()->name, "Police");
}

TEST_P(QueryTest, LinecastStopsAtTheEnd) {
    box("Wall", {0, 1, 10}, {4, 2, 1});
    RaycastHit hit;
    EXPECT_FALSE(physics().linecast({0, 1, 0}, {0, 1, 9}, &hit));
    ASSERT_TRUE(physics().linecast({0, 1, 0}, {0, 1, 12}, &hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST_P(QueryTest, SweepsCollectEveryHitInOrder) {
    box("C", {0, 0, 9}, {1, 1, 1});
    sphere("A", {0.9f, 0, 3}, 0.5f);  // off the centre line: only the fat sweep touches it
    box("B", {0, 0, 6}, {1, 1, 1});
    auto rays = physics().raycastAll({0, 0, 0}, {0, 0, 1}, 50.0f);
    ASSERT_EQ(rays.size(), 2u);
    EXPECT_EQ(rays[0].object()->name, "B");
    EXPECT_EQ(rays[1].object()->name, "C");

    auto hits = physics().sphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 50.0f);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].object()->name, "A");
    EXPECT_EQ(hits[1].object()->name, "B");
    EXPECT_EQ(hits[2].object()->name, "C");
    EXPECT_LT(hits[0].distance, hits[1].distance);
    EXPECT_NEAR(hits[1].distance, 5.0f, 2e-3f);  // sphere front reaches the face at z = 5.5
    EXPECT_NEAR(hits[1].point.z, 5.5f, 2e-3f);

    RaycastHit hit;
    ASSERT_TRUE(physics().sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, &hit, 50.0f));
    EXPECT_EQ(hit.object()->name, "A");
    ASSERT_TRUE(physics().capsuleCast({0, -0.2f, 0}, {0, 0.2f, 0}, 0.3f, {0, 0, 1}, &hit, 50.0f));
    EXPECT_EQ(hit.object()->name, "B");
    EXPECT_NEAR(hit.distance, 5.2f, 5e-3f);
}

// Each way a capsule can first touch a shape: an end against a face, its side against an edge, a
// round shape or another capsule's side, and a mesh under its whole length.
TEST_P(QueryTest, CapsuleSweepsFindTheFirstTouch) {
    const bool fast = GetParam() == QueryBackend::Fast;
    box("Edge", {20, 0, 5}, {1, 2, 1}, 0, Quat::euler(0, 45, 0));
    box("Face", {0, 0, 5.5f}, {2, 2, 1});
    sphere("Sphere", {40.5f, 0, 6}, 0.5f);
    SceneObject* post = world.createObject("Post");
    post->setPosition({60, 0, 8});
    post->addComponent<CapsuleCollider>()->setRadius(0.3f);
    post->getComponent<CapsuleCollider>()->setHeight(2.0f);
    SceneObject* road = world.createObject("Road");
    road->setPosition({80, 1, 0});
    road->addComponent<MeshCollider>()->setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                                {0, 2, 1, 0, 3, 2});
    struct Case {
        const char* target;
        Vec3 a, b;
        float r;
        Vec3 dir;
        float distance;
        Vec3 normal;
    };
    const Vec3 across{1, 0, 0};
    const Case cases[] = {
        {"Face", {0, -0.5f, 0}, {0, 0.5f, 0}, 0.3f, {0, 0, 1}, 4.7f, {0, 0, -1}},
        // The diamond's near edge lies between the capsule's ends, which pass it by.
        {"Edge",
         Vec3(20, 0, 0) - across,
         Vec3(20, 0, 0) + across,
         0.25f,
         {0, 0, 1},
         5.0f - 0.70711f - 0.25f,
         {0, 0, -1}},
        {"Sphere", Vec3(40, 0, 0) - across, Vec3(40, 0, 0) + across, 0.25f, {0, 0, 1}, 5.25f, {0, 0, -1}},
        {"Post", Vec3(60, 0, 0) - across, Vec3(60, 0, 0) + across, 0.2f, {0, 0, 1}, 7.5f, {0, 0, -1}},
        {"Road", {79, 5, 1}, {81, 5, 1}, 0.5f, {0, -1, 0}, 3.5f, {0, 1, 0}},
    };
    // Bullet rounds box edges by its collision margin and stops a little short.
    const float tol = fast ? 1e-3f : 0.03f;
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(physics().capsuleCast(c.a, c.b, c.r, c.dir, &hit, 50.0f)) << c.target;
        EXPECT_EQ(hit.object()->name, c.target);
        EXPECT_NEAR(hit.distance, c.distance, tol) << c.target;
        EXPECT_GT(Vec3::dot(hit.normal, c.normal), 0.99f) << c.target;
        // The point is on the shape, a radius from the capsule's axis where it stopped.
        const Vec3 a = c.a + c.dir * hit.distance, b = c.b + c.dir * hit.distance;
        const Vec3 axis = b - a;
        const float s = std::clamp(Vec3::dot(hit.point - a, axis) / axis.sqrLength(), 0.0f, 1.0f);
        EXPECT_NEAR(Vec3::distance(hit.point, a + axis * s), c.r, fast ? 1e-3f : 0.05f) << c.target;
        // Too short a sweep stops before it.
        EXPECT_FALSE(physics().capsuleCast(c.a, c.b, c.r, c.dir, &hit, c.distance - 0.05f)) << c.target;
    }
    if (fast) {
        // A capsule that starts touching a shape does not report it, as rays and sphere sweeps.
        RaycastHit hit;
        EXPECT_FALSE(physics().capsuleCast({0, 0, 4.6f}, {0, 1, 4.6f}, 0.5f, {0, 0, 1}, &hit, 1.0f));
    }
}

TEST_P(QueryTest, OverlapsFindCollidersOfTheRightLayers) {
    sphere("Npc", {1, 0, 0}, 0.5f, kNpcLayer);
    box("Police", {-1.2f, 0, 0}, {1, 1, 1}, kPoliceLayer);
    box("Far", {5, 0, 0}, {1, 1, 1}, kNpcLayer);
    auto* trig = box("Zone", {0, 0, 1.2f}, {1, 1, 1}, kNpcLayer);
    trig->getComponent<BoxCollider>()->setTrigger(true);
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> n;
        for (auto* c : cs) n.push_back(c->object().name);
        std::sort(n.begin(), n.end());
        return n;
    };
    EXPECT_EQ(names(physics().overlapSphere({0, 0, 0}, 1.0f)),
              (std::vector<std::string>{"Npc", "Police", "Zone"}));
    EXPECT_EQ(names(physics().overlapSphere({0, 0, 0}, 1.0f, layerBit(kNpcLayer), QueryTriggers::Ignore)),
              (std::vector<std::string>{"Npc"}));
    EXPECT_TRUE(physics().checkSphere({0, 0, 0}, 1.0f, layerBit(kPoliceLayer)));
    EXPECT_FALSE(physics().checkSphere({0, 0, 0}, 0.3f, layerBit(kPoliceLayer)));
    EXPECT_EQ(names(physics().overlapBox({0, 0, 0}, {0.8f, 0.2f, 0.2f}, Quat::identity(), kAllLayers)),
              (std::vector<std::string>{"Npc", "Police"}));
}

TEST_P(QueryTest, MeshCollidersAnswerRaysFromBothSides) {
    SceneObject* o = world.createObject("Road");
    o->setPosition({0, 1, 0});
    o->addComponent<MeshCollider>()->setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                             {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({1, 5, 1}, {0, -1, 0}, &hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_GE(hit.triangleIndex, 0);
    ASSERT_TRUE(physics().raycast({1, -5, 1}, {0, 1, 0}, &hit));
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-4f);
    ASSERT_TRUE(physics().sphereCast({1, 5, 1}, 0.5f, {0, -1, 0}, &hit));
    EXPECT_NEAR(hit.distance, 3.5f, 2e-3f);
    EXPECT_TRUE(physics().checkSphere({0, 1.3f, 0}, 0.5f));
    EXPECT_FALSE(physics().checkSphere({0, 1.6f, 0}, 0.5f));
}

// Between two steps the answers follow what game code made and took away, though Bullet's world
// hears of it only at the next step: a car made in a frame is hit, with its body, by every kind of
// query; a part taken off a body is gone at once (its shape, still in the body until the step,
// must neither answer nor be freed under a query).
TEST_P(QueryTest, CollidersMadeOrRemovedBetweenStepsAreAnsweredAtOnce) {
    ground();
    world.frame(0.02f);
    SceneObject* car = world.createObject("Car");
    car->setPosition({0, 0.5f, 10});
    RigidBody* rb = body(car, 1000);
    world.createObject("Hull", car)->addComponent<BoxCollider>()->setSize({2, 1, 4});
    SceneObject* roof = world.createObject("Roof", car);
    roof->setLocalPosition({0, 1, 0});
    roof->addComponent<BoxCollider>()->setSize({2, 0.5f, 2});

    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({0, 0.5f, 0}, {0, 0, 1}, &hit, 50));
    EXPECT_EQ(hit.object()->name, "Hull");
    EXPECT_EQ(hit.rigidBody, rb);
    ASSERT_TRUE(physics().capsuleCast({0, 0.3f, 0}, {0, 0.7f, 0}, 0.2f, {0, 0, 1}, &hit, 50));
    EXPECT_EQ(hit.object()->name, "Hull");
    EXPECT_EQ(hit.rigidBody, rb);
    EXPECT_EQ(physics().overlapSphere({0, 1.5f, 10}, 0.2f).size(), 1u);
    EXPECT_EQ(physics().overlapBox({0, 1.5f, 10}, {0.2f, 0.2f, 0.2f}).size(), 1u);

    world.frame(0.02f);  // the step puts the car into Bullet
    roof->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_TRUE(physics().overlapSphere({0, 1.5f, 10}, 0.2f).empty());
    EXPECT_TRUE(physics().overlapBox({0, 1.5f, 10}, {0.2f, 0.2f, 0.2f}).empty());
    ASSERT_TRUE(physics().capsuleCast({0, 5, 10}, {0, 5.4f, 10}, 0.2f, {0, -1, 0}, &hit, 10));
    EXPECT_EQ(hit.object()->name, "Hull");
    world.frame(0.02f);
    ASSERT_TRUE(physics().raycast({0, 5, 10}, {0, -1, 0}, &hit, 10));
    EXPECT_EQ(hit.object()->name, "Hull");
}

TEST_P(QueryTest, DegenerateInputIsHandled) {
    box("Wall", {0, 0, 5}, {2, 2, 1});
    LogCapture capture;
    RaycastHit hit;
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 0}, &hit));        // zero direction
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}, &hit, 0.0f));  // zero length
    EXPECT_FALSE(physics().linecast({0, 0, 0}, {0, 0, 0}, &hit));
    EXPECT_TRUE(physics().sphereCast({0, 0, 0}, 0.0f, {0, 0, 1}, &hit));  // zero radius is a ray
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_TRUE(physics().sphereCast({0, 0, 0}, -1.0f, {0, 0, 1}, &hit));
    EXPECT_TRUE(physics().capsuleCast({0, 0, 0}, {0, 0, 0}, 0.0f, {0, 0, 1}, &hit));
    EXPECT_TRUE(physics().overlapSphere({0, 0, 5}, 0.0f).size() == 1);
    float nan = std::nanf("");
    EXPECT_FALSE(physics().raycast({nan, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_FALSE(physics().sphereCast({0, 0, 0}, nan, {0, 0, 1}, &hit));
    EXPECT_TRUE(physics().overlapSphere({0, nan, 0}, 1.0f).empty());
    EXPECT_TRUE(physics().sphereCastAll({0, 0, 0}, 1.0f, {nan, 0, 1}).empty());
    EXPECT_FALSE(physics().capsuleCast({0, 0, 0}, {0, 1, 0}, 0.5f, {0, nan, 1}, &hit));
    EXPECT_TRUE(physics().overlapBox({0, 0, 0}, {nan, 1, 1}).empty());
    EXPECT_EQ(countContaining(capture, "non-finite"), 6);
    // A ray that starts inside a box does not report it.
    EXPECT_FALSE(physics().raycast({0, 0, 5}, {0, 0, 1}, &hit));
}

INSTANTIATE_TEST_SUITE_P(Backends, QueryTest, ::testing::Values(QueryBackend::Fast, QueryBackend::Bullet),
                         [](const auto& info) {
                             return info.param == QueryBackend::Fast ? "Fast" : "Bullet";
                         });

}  // namespace eng::test

namespace eng::test {

// Asking a world without physics for its queries gets nothing and says so, instead of making a
// system that would answer from an empty scene.
TEST(PhysicsWithoutSystem, CurrentIsNullAndLogsAnError) {
    LogCapture log;
    World world;
    EXPECT_EQ(PhysicsWorld::current(), nullptr);
    EXPECT_EQ(world.findSystem<PhysicsWorld>(), nullptr);
    int errors = 0;
    for (const auto& e : log.entries())
        errors += e.level == LogLevel::Error && e.text == "Physics: the world has no physics system";
    EXPECT_EQ(errors, 1);
}

}  // namespace eng::test

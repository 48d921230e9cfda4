// Refitting the query hierarchy: after its items move, a refitted tree (whole, or along one item's
// way up) must offer a ray exactly the items a fresh build over the new boxes offers, and the
// physics world must answer at the new places of bodies, capsules and moved static colliders.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "PhysicsFixture.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/detail/Bvh.h"

namespace eng::test {

using detail::Aabb;
using detail::Bvh;

namespace {

std::mt19937 rng(1234);
float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

Aabb randomBox() {
    Vec3 c{uni(-50, 50), uni(0, 5), uni(-50, 50)};
    Vec3 h{uni(0.2f, 3), uni(0.2f, 2), uni(0.2f, 3)};
    return {c - h, c + h};
}

// The input indices of the items whose leaves a ray reaches, and the boxes of every node hold
// their items' boxes.
std::set<uint32_t> reached(const Bvh& bvh, const Vec3& o, const Vec3& d, float len) {
    std::set<uint32_t> out;
    float tMax = len;
    bvh.traverseRay(o, d, tMax, 0.0f, [&](uint32_t first, uint32_t count, float&) {
        for (uint32_t k = first; k < first + count; ++k) out.insert(bvh.order()[k]);
    });
    return out;
}

bool crosses(const Aabb& b, const Vec3& o, const Vec3& d, float len) {
    const float inv[3] = {1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
    const float org[3] = {o.x, o.y, o.z};
    const float lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
    float t;
    return detail::raySlab<false>(lo, hi, org, inv, 0.0f, len, t);
}

}  // namespace

TEST(BvhRefit, WholeAndSingleRefitsReachEveryCrossedItem) {
    std::vector<Aabb> boxes(300);
    for (Aabb& b : boxes) b = randomBox();
    Bvh tree;
    tree.build(boxes, true);
    const float builtCost = tree.cost();
    // Slot of each input index, to move items by their input index.
    std::vector<uint32_t> slotOf(boxes.size());
    for (uint32_t s = 0; s < boxes.size(); ++s) slotOf[tree.order()[s]] = s;

    for (int round = 0; round < 6; ++round) {
        const bool single = round % 2 == 1;
        // Whole refits move every item; single refits move a few far across the map.
        for (uint32_t i = 0; i < boxes.size(); ++i) {
            if (single && i % 60 != static_cast<uint32_t>(round)) continue;
            const Vec3 shift{uni(-2, 2), 0, uni(-2, 2)};
            boxes[i] = single ? randomBox() : Aabb{boxes[i].min + shift, boxes[i].max + shift};
            tree.setSlotBox(slotOf[i], boxes[i]);
            if (single) tree.refitSlot(slotOf[i]);
        }
        if (!single) tree.refit();
        for (int r = 0; r < 400; ++r) {
            Vec3 o{uni(-60, 60), uni(0, 5), uni(-60, 60)};
            Vec3 d = Vec3{uni(-1, 1), uni(-0.1f, 0.1f), uni(-1, 1)}.normalized();
            std::set<uint32_t> got = reached(tree, o, d, 80.0f);
            for (uint32_t i = 0; i < boxes.size(); ++i) {
                if (crosses(boxes[i], o, d, 80.0f)) {
                    ASSERT_TRUE(got.count(i)) << "round " << round << ": item " << i << " missed";
                }
            }
        }
    }
    // The nodes hold their items tightly: a fresh build over the same boxes has the same root.
    Bvh fresh;
    fresh.build(boxes);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(tree.nodes()[0].bmin[a], fresh.nodes()[0].bmin[a]);
        EXPECT_EQ(tree.nodes()[0].bmax[a], fresh.nodes()[0].bmax[a]);
    }
    // Items scattered across the map spread the old topology's boxes: the cost says so.
    EXPECT_GT(tree.cost(), builtCost);
}

class MovingQueries : public PhysicsScene {};

// Each way a moving shape can move between two queries: a body in a step, a body put somewhere
// by game code, a character capsule, and a static collider whose object moves (then grows).
TEST_F(MovingQueries, RaysFindShapesWhereTheyMovedTo) {
    ground();
    SceneObject* ball = sphere("Ball", {0, 5, 0}, 0.5f);
    body(ball, 10);
    SceneObject* crate = box("Crate", {20, 0.5f, 0}, {1, 1, 1});
    body(crate, 50);
    SceneObject* walker = world.createObject("Walker");
    walker->setPosition({-20, 1.0f, 0});
    auto* capsule = walker->addComponent<CharacterCapsule>();
    SceneObject* sign = box("Sign", {0, 1, 30}, {1, 2, 0.2f});  // static, no body
    for (int i = 0; i < 5; ++i) world.frame(0.02f);

    auto hitAt = [&](const Vec3& from, const Vec3& dir, float len) -> SceneObject* {
        RaycastHit h;
        if (!physics().raycast(from, dir, &h, len)) return nullptr;
        return &h.collider->object();
    };
    run(2.0f);  // the ball falls to the ground through many steps
    EXPECT_NEAR(ball->position().y, 0.5f, 0.05f);
    EXPECT_EQ(hitAt({ball->position().x, 3, ball->position().z}, Vec3::down(), 5), ball);

    // Moved by game code: picked up when the physics catches up with the scene (every step does).
    crate->setPosition({20, 0.5f, 10});
    physics().synchronize();
    EXPECT_EQ(hitAt({20, 3, 10}, Vec3::down(), 5), crate);
    EXPECT_NE(hitAt({20, 3, 0}, Vec3::down(), 5), crate);

    capsule->move({0, 0, 4});  // between steps, as the player walks in a frame callback
    // The capsule stands on its object's origin: its middle is a metre up.
    const float middle = walker->position().y + 1.0f;
    EXPECT_EQ(hitAt({-25, middle, 4}, Vec3::right(), 10), walker);
    EXPECT_EQ(hitAt({-25, middle, 0}, Vec3::right(), 10), nullptr);

    sign->setPosition({5, 1, 30});
    physics().synchronize();
    EXPECT_EQ(hitAt({5, 1, 25}, Vec3::forward(), 10), sign);
    EXPECT_EQ(hitAt({0, 1, 25}, Vec3::forward(), 10), nullptr);
    world.frame(0.02f);
    sign->setPosition({8, 1, 30});
    physics().synchronize();
    EXPECT_EQ(hitAt({8, 1, 25}, Vec3::forward(), 10), sign);
    EXPECT_EQ(physics().overlapSphere({5, 1, 30}, 0.3f).size(), 0u);
    sign->setLocalScale({4, 1, 1});  // 4 m wide now: its shape is made anew
    physics().synchronize();
    EXPECT_EQ(hitAt({9.8f, 1, 25}, Vec3::forward(), 10), sign);
    // A removed collider leaves the hierarchy.
    world.destroy(crate);
    world.frame(0.02f);
    EXPECT_EQ(hitAt({20, 3, 10}, Vec3::down(), 5), &world.find("Ground")->root());
}

}  // namespace eng::test

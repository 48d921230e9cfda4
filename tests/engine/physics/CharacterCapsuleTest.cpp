// The character capsule: standing, walking along a wall, climbing a small step, falling off an edge.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/CharacterCapsule.h"

namespace eng::test {

namespace {
// Walks the capsule like the on-foot player: horizontal speed plus accumulated gravity.
struct Walker : Behaviour {
    Vec3 velocity;
    float vy = 0.0f;
    CharacterCapsule* cc = nullptr;
    void onFirstFrame() override { cc = object().getComponent<CharacterCapsule>(); }
    void onFrame() override {
        float dt = time().deltaTime;
        if (cc->isGrounded() && vy < 0) vy = 0;
        vy += -9.81f * dt;
        cc->move(Vec3(velocity.x * dt, vy * dt, velocity.z * dt));
    }
};
}  // namespace

class CapsuleTest : public PhysicsScene {
protected:
    SceneObject* player = nullptr;
    CharacterCapsule* cc = nullptr;
    Walker* walker = nullptr;
    void SetUp() override {
        ground();
        player = world.createObject("Player");
        player->setPosition({0, 0.1f, 0});
        cc = player->addComponent<CharacterCapsule>();
        cc->setRadius(0.4f);
        cc->setHeight(1.8f);
        cc->setCenter({0, 0.9f, 0});
        walker = player->addComponent<Walker>();
        run(0.5f);
    }
};

TEST_F(CapsuleTest, StaysGroundedOnAFloor) {
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(player->position().y, 0.0f, 0.05f);
    for (int i = 0; i < 50; ++i) {
        world.frame(0.02f);
        EXPECT_TRUE(cc->isGrounded()) << i;
    }
    EXPECT_NEAR(player->position().y, 0.0f, 0.05f);
    // Queries find the capsule.
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({0, 1, -5}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider, cc);
}

// A wall that excludes the capsule's layer is no wall to it; one that excludes another layer is.
TEST_F(CapsuleTest, WalksThroughAWallThatExcludesItsLayer) {
    for (const auto& [excluded, passes] :
         {std::pair{layerBit(0), true}, std::pair{layerBit(kNpcLayer), false}}) {
        player->setPosition({0, 0.1f, 0});
        run(0.2f);
        SceneObject* wall = box("Wall", {0, 1, 2}, {20, 2, 0.5f}, Layers::IgnoreRaycast);
        wall->getComponent<BoxCollider>()->setExcludeLayers(excluded);
        walker->velocity = Vec3(0, 0, 2);
        run(2.0f);
        walker->velocity = {};
        EXPECT_EQ(player->position().z > 2.5f, passes) << "z " << player->position().z;
        world.destroy(wall);
        run(0.1f);
    }
}

TEST_F(CapsuleTest, SlidesAlongAWall) {
    box("Wall", {0, 1, 2}, {20, 2, 0.5f});
    walker->velocity = Vec3(2, 0, 2);  // into the wall at 45 degrees
    run(2.0f);
    EXPECT_NEAR(player->position().z, 2.0f - 0.25f - 0.4f, 0.05f);  // touching the wall, not in it
    EXPECT_GT(player->position().x, 3.0f);                          // kept moving along it
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(cc->collisionFlags() & CollidedSides);
}

TEST_F(CapsuleTest, ClimbsASmallStepButNotAWall) {
    box("Step", {0, 0.1f, 5}, {4, 0.2f, 4});    // 20 cm, below the 30 cm step offset
    box("Ledge", {10, 0.3f, 5}, {4, 0.6f, 4});  // 60 cm, too high
    walker->velocity = Vec3(0, 0, 2);
    run(3.0f);
    EXPECT_GT(player->position().z, 4.0f);
    EXPECT_NEAR(player->position().y, 0.2f, 0.05f);
    EXPECT_TRUE(cc->isGrounded());

    player->setPosition({10, 0, 0});
    walker->velocity = Vec3(0, 0, 2);
    run(3.0f);
    EXPECT_LT(player->position().z, 3.0f - 0.3f);
    EXPECT_NEAR(player->position().y, 0.0f, 0.05f);
}

TEST_F(CapsuleTest, FallsOffAnEdge) {
    box("Platform", {0, 2, 0}, {4, 1, 4});
    player->setPosition({0, 2.5f, 0});
    walker->vy = 0;
    run(0.5f);
    EXPECT_NEAR(player->position().y, 2.5f, 0.05f);
    EXPECT_TRUE(cc->isGrounded());
    walker->velocity = Vec3(3, 0, 0);
    bool leftGround = false;
    for (int i = 0; i < 100; ++i) {
        world.frame(0.02f);
        if (!cc->isGrounded()) leftGround = true;
    }
    EXPECT_TRUE(leftGround);
    EXPECT_NEAR(player->position().y, 0.0f, 0.05f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CapsuleTest, RefusesNonFiniteMoves) {
    LogCapture capture;
    Vec3 p = player->position();
    cc->move({std::nanf(""), 0, 0});
    EXPECT_EQ(player->position(), p);
    EXPECT_EQ(countContaining(capture, "rejected non-finite move"), 1);
}

}  // namespace eng::test

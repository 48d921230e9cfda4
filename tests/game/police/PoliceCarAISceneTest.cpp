// The police driver in a small scene: recovery when boxed in, and the reset out of the player's
// sight.
#include <gtest/gtest.h>

#include "game/road/WaypointNetwork.h"
#include "tests/game/police/PoliceTestScene.h"

namespace taxi::test {
namespace {

using eng::Vec3;

class PoliceDriver : public PoliceScene {};

// Boxed in on the south side of the loop, 1.2 m of room ahead and 0.5 m behind; a wall hides the
// road east of it from the player on the west side.
TEST_F(PoliceDriver, BoxedInFailsThreeAttemptsThenResetsWhereThePlayerCannotSee) {
    install();
    wanted->maxPoliceCount = 0;  // this test places its own car
    wall("Screen", {-45.0f, 5.0f, -25.0f}, {2, 10, 30});
    const Vec3 at{-20.0f, 0.05f, -40.0f};
    wall("Front", {at.x - 2.1f - 1.2f - 0.5f, 1.5f, at.z}, {1, 3, 5});
    wall("Back", {at.x + 2.1f + 0.5f + 0.5f, 1.5f, at.z}, {1, 3, 5});
    wall("Left", {at.x, 1.5f, at.z - 2.1f}, {6, 3, 1});
    wall("Right", {at.x, 1.5f, at.z + 2.1f}, {6, 3, 1});
    eng::SceneObject* obj = world.instantiate(*policeTemplate, at, eng::Quat::euler(0, -90, 0));
    PoliceCarAI* car = obj->getComponent<PoliceCarAI>();
    wanted->SetWantedLevel(1);

    float firstAttempt = -1.0f;
    bool reversedOrBraked = false;
    const float t = runUntil(30.0f, [&] {
        if (car->isRecovering && firstAttempt < 0) firstAttempt = world.clock().time;
        if (car->isRecovering && (car->currentMotorTorque < 0.0f || car->currentBrakeTorque > 0.0f))
            reversedOrBraked = true;
        return car->hardResetCount() > 0;
    });
    ASSERT_GT(t, 0.0f) << car->debugState;
    EXPECT_TRUE(reversedOrBraked);
    EXPECT_EQ(car->recoveryCount(), 3);
    // Stuck after standing the chase's stuck time; three attempts of 2.2 s inside the 10 s window.
    EXPECT_NEAR(firstAttempt, car->stuckDetectionTime + 1.5f, 0.6f);
    EXPECT_LT(world.clock().time - firstAttempt, 10.0f);
    EXPECT_EQ(car->debugState, "HARD RESET");
    EXPECT_FALSE(car->isRecovering);
    EXPECT_EQ(car->recoveryAttempts, 0);
    // On a waypoint out of the player's sight, outside the box.
    const Vec3 p = obj->position();
    const Vec3 node = car->nodes()->GetNodePos(car->patrolNode);
    EXPECT_LT(horizontalDistance(p, node), 0.05f);
    EXPECT_FALSE(car->IsNodeVisibleToPlayer(car->patrolNode));
    EXPECT_GT(horizontalDistance(p, at), 3.0f);
}

TEST_F(PoliceDriver, HiddenResetPrefersThePlannedWaypointAndFallsBackToTheNearestHiddenOne) {
    install();
    wanted->maxPoliceCount = 0;
    wall("Screen", {-45.0f, 5.0f, -25.0f}, {2, 10, 30});
    eng::SceneObject* obj =
        world.instantiate(*policeTemplate, {-20.0f, 0.05f, -40.0f}, eng::Quat::euler(0, -90, 0));
    PoliceCarAI* car = obj->getComponent<PoliceCarAI>();
    run(0.04f);
    WaypointNetwork& net = *car->nodes();
    const int hidden = net.FindClosestNode({-20.0f, 0, -40.0f});
    const int seen = net.FindClosestNode({-58.0f, 0, -40.0f});
    ASSERT_FALSE(car->IsNodeVisibleToPlayer(hidden));
    ASSERT_TRUE(car->IsNodeVisibleToPlayer(seen));
    EXPECT_EQ(car->FindHiddenNode(hidden), hidden);
    const int instead = car->FindHiddenNode(seen);
    ASSERT_GE(instead, 0);
    EXPECT_FALSE(car->IsNodeVisibleToPlayer(instead));
    // The nearest hidden one to the wanted waypoint lies just east of the screen's shadow.
    EXPECT_GT(net.GetNodePos(instead).x, -45.0f);
    EXPECT_LT(net.GetNodePos(instead).x, -25.0f);
    // Without a player there is nothing to hide from.
    car->player.reset();
    EXPECT_EQ(car->FindHiddenNode(seen), -1);
}

TEST_F(PoliceDriver, ArrestZoneTimerStartsOverWhenThePlayerSlipsOutAt9Point9Seconds) {
    install();
    wanted->maxPoliceCount = 0;
    templateDriver().acceleration = templateDriver().chaseAcceleration = 0.0f;
    eng::SceneObject* obj = world.instantiate(*policeTemplate, player->position() + Vec3{0, 0, 6.0f},
                                              eng::Quat::euler(0, 180, 0));
    PoliceCarAI* car = obj->getComponent<PoliceCarAI>();
    wanted->SetWantedLevel(1);
    run(9.9f);
    EXPECT_NEAR(car->GetArrestTimer(), 9.9f, 0.05f);
    EXPECT_EQ(car->debugState.rfind("ARREST ZONE", 0), 0u) << car->debugState;
    EXPECT_EQ(car->stuckTimer, 0.0f);  // standing by the player is not being stuck
    player->setPosition(player->position() + Vec3{-15.0f, 0, 0});
    run(0.04f);
    EXPECT_EQ(car->GetArrestTimer(), 0.0f);
    EXPECT_FALSE(wanted->IsArrested());
    player->setPosition(player->position() + Vec3{15.0f, 0, 0});
    run(9.9f);
    EXPECT_FALSE(wanted->IsArrested());
    run(0.2f);
    EXPECT_TRUE(wanted->IsArrested());
}

}  // namespace
}  // namespace taxi::test

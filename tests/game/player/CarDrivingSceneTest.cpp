// The player's car in a small physics scene: entering range, throttle and release, leaving speed,
// the distance driven, and the rescue teleport of a flipped or stuck car.
#include <cmath>

#include "PlayerSceneFixture.h"

namespace taxi::test {

using eng::Vec3;

// Puts a drivable car into a physics scene and checks entering, driving, leaving, distance
// reporting and the rescue of a stuck car. The usual path is makeCar(), settle(), enter(), then
// input through the "Vertical" axis or the pedal methods of entry, with run() advancing time.
// entry holds who is driving and gathers the distance that reaches the game manager, while
// CarController holds the controls and the stuck state and does the teleport. settle() comes
// before positions are read or speeds set, because the car is created above its resting height.
TEST_F(PlayerScene, EnterRangeIsStrictlyBelowTenMetres) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    eng::LogCapture log;
    // The offset is taken from the settled car, so the distance is exactly 10 m, which is already
    // out of range; 9.9 m below is inside.
    player->setPosition(car->position() + Vec3{-10.0f, 0, 0});
    entry->TryEnterNearestCar();
    EXPECT_FALSE(entry->driving);
    EXPECT_TRUE(log.contains("No vehicles in range!"));
    EXPECT_FALSE(car->getComponent<CarController>()->enabled());

    player->setPosition(car->position() + Vec3{-9.9f, 0, 0});
    entry->TryEnterNearestCar();
    EXPECT_TRUE(entry->driving);
    EXPECT_TRUE(entry->insideCar);
    EXPECT_EQ(entry->currentcar.get(), car->getComponent<CarController>());
    EXPECT_TRUE(car->getComponent<CarController>()->enabled());
    EXPECT_NE(car->getComponent<CarCrashDetector>(), nullptr);
    // Walking is switched off while the player sits inside the car's body; leaving the car must
    // switch both components back on.
    EXPECT_FALSE(player->getComponent<eng::CharacterCapsule>()->enabled());
    EXPECT_FALSE(player->getComponent<PlayerMovement>()->enabled());
    run(0.1f);
    // Glued to the seat.
    EXPECT_LT(Vec3::distance(player->position(), car->find("DrivingPosition")->position()), 1e-3f);
}

TEST_F(PlayerScene, FullThrottleForThreeSecondsMovesMoreThanTwentyMetres) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    enter(car);
    Vec3 start = car->position();
    input().setAxis("Vertical", 1.0f);
    run(3.0f);
    EXPECT_GT(Vec3::distance(car->position(), start), 20.0f);
    EXPECT_GT(car->position().z, start.z + 20.0f);  // forward is +Z
    EXPECT_NEAR(car->position().x, start.x, 0.5f);  // and straight
}

TEST_F(PlayerScene, ReleasingTheControlsStopsTheCar) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    enter(car);
    input().setAxis("Vertical", 1.0f);
    run(3.0f);
    auto* ctl = car->getComponent<CarController>();
    // The controller's speed is in km/h while the rigid body's is in m/s. Requiring 20 km/h, about
    // 5.6 m/s, makes sure there is real motion to lose.
    ASSERT_GT(ctl->speed, 20.0f);
    input().clearAxis("Vertical");
    float t = runUntil(20.0f, [&] { return ctl->speed < 0.2f; });
    EXPECT_GE(t, 0.0f) << "speed still " << ctl->speed << " km/h";
    Vec3 stopped = car->position();
    // Being slow once is not enough: over two more seconds the car may drift less than 0.1 m.
    run(2.0f);
    EXPECT_LT(Vec3::distance(car->position(), stopped), 0.1f);  // no creeping
}

TEST_F(PlayerScene, RollDampingBelowTenKmh) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    enter(car);
    auto* rb = car->getComponent<eng::RigidBody>();
    rb->setVelocity({0, 0, 2.5f});  // 9 km/h, controls released
    run(0.5f);
    // (1 - 2 x 0.02)^25 = 36 % of the speed is left after half a second, before what the wheels do.
    EXPECT_LT(rb->speed(), 2.5f * 0.37f + 0.05f);
    // Together with the upper limit of 2.5 x 0.37 + 0.05 = 0.975 m/s this brackets the result, so
    // both missing damping and a sudden stop fail.
    EXPECT_GT(rb->speed(), 0.3f);  // damped, not stopped dead
    rb->setVelocity({0, 0, 2.5f});
    // The speed is again under the 10 km/h limit, so only the held pedal can keep the damping off.
    entry->AccelerateCar();  // the on-screen pedal held: no damping
    run(0.3f);
    EXPECT_GT(rb->speed(), 2.5f);
}

TEST_F(PlayerScene, OnScreenBrakeLightsAndIdle) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    enter(car);
    auto* ctl = car->getComponent<CarController>();
    entry->AccelerateCar();
    EXPECT_FLOAT_EQ(ctl->mobileControls, 1.5f);
    entry->Brake();
    EXPECT_TRUE(ctl->mobileBraking);
    // No time runs between Brake() and this check, so the torque must be set by the call itself
    // and not by a later physics step.
    for (eng::Wheel* w : ctl->wheels()) EXPECT_FLOAT_EQ(w->brakeTorque, 3000.0f);  // at once
    entry->IdleCar();  // releasing the brake also releases the throttle
    EXPECT_FALSE(ctl->mobileBraking);
    EXPECT_FLOAT_EQ(ctl->mobileControls, 0.0f);
    entry->SteerLeft();
    EXPECT_FLOAT_EQ(ctl->mobileControls2, -1.0f);
    entry->ResetSteer();
    EXPECT_FLOAT_EQ(ctl->mobileControls2, 0.0f);
}

TEST_F(PlayerScene, PedalsHeldWhileGettingOutAreReleased) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    enter(car);
    auto* ctl = car->getComponent<CarController>();
    // The brake and a steering button are held when the exit button is tapped; the drive panel
    // disappears under the fingers, so their releases never come.
    entry->Brake();
    entry->SteerLeft();
    run(0.2f);
    entry->ExitCar();
    ASSERT_FALSE(entry->driving);
    run(0.5f);
    // Controls left over from the first drive would show now: a held brake would keep the car from
    // covering 5 m, and a held left steer would pull it off its straight line.
    enter(car);
    Vec3 start = car->position();
    input().setAxis("Vertical", 1.0f);
    run(2.0f);
    EXPECT_GT(Vec3::distance(car->position(), start), 5.0f);
    EXPECT_NEAR(car->position().x, start.x, 0.5f);  // and straight
    EXPECT_FALSE(ctl->mobileBraking);
}

TEST_F(PlayerScene, LeavingIsRefusedAtTwoMetresPerSecond) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    enter(car);
    auto* rb = car->getComponent<eng::RigidBody>();
    eng::LogCapture log;
    // The limit itself is refused and 1.9 passes. No step runs between setting the velocity and
    // calling ExitCar(), so the speed tested is exactly the one given.
    rb->setVelocity({0, 0, 2.0f});
    entry->ExitCar();
    EXPECT_TRUE(log.contains("Too fast to exit!"));
    EXPECT_TRUE(entry->driving);
    // A refused exit must not leave opening set, as if the exit were under way.
    EXPECT_FALSE(entry->opening);

    rb->setVelocity({0, 0, 1.9f});
    entry->ExitCar();
    EXPECT_FALSE(entry->driving);
    EXPECT_FALSE(entry->insideCar);
    // The abandoned car is made kinematic, so forces and collisions no longer move it.
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(car->getComponent<CarController>()->enabled());
    EXPECT_TRUE(player->getComponent<eng::CharacterCapsule>()->enabled());
    EXPECT_TRUE(player->getComponent<PlayerMovement>()->enabled());
    EXPECT_LT(Vec3::distance(player->position(), car->find("ExitPosition")->position()), 1e-3f);
}

TEST_F(PlayerScene, FKeyTogglesEnterAndExit) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    player->setPosition(car->position() + Vec3{-3, 0, 0});
    // The tap takes effect only when frames run. After 0.1 s the state must have switched once and
    // not back again.
    input().tapKey(eng::Key::F);
    run(0.1f);
    EXPECT_TRUE(entry->driving);
    run(0.5f);
    input().tapKey(eng::Key::F);
    run(0.1f);
    EXPECT_FALSE(entry->driving);
}

TEST_F(PlayerScene, DistanceReachesGameManagerInPortionsAndRestAtExit) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    enter(car);
    Vec3 start = car->position();
    input().setAxis("Vertical", 1.0f);
    run(2.5f);
    input().clearAxis("Vertical");
    entry->Brake();
    // Braking to below 0.5 m/s keeps the car clear of the 2 m/s limit, at which ExitCar() would
    // refuse and report no remainder.
    runUntil(10.0f, [&] { return car->getComponent<eng::RigidBody>()->speed() < 0.5f; });
    entry->IdleCar();
    ASSERT_GE(reportedDistances.size(), 1u);
    // While driving, distance is held back until it reaches the threshold, so no portion may be
    // smaller than that.
    for (float d : reportedDistances) EXPECT_GE(d, EnterCar::FlushThreshold);
    size_t duringDrive = reportedDistances.size();
    float before = totalReported();
    entry->ExitCar();
    ASSERT_FALSE(entry->driving);
    // Exactly one further report is due at exit, and it must be below the threshold, or it would
    // already have been sent during the drive.
    ASSERT_EQ(reportedDistances.size(), duringDrive + 1);  // the remainder
    EXPECT_LT(reportedDistances.back(), EnterCar::FlushThreshold);
    // The straight line between start and end equals the path driven only because the car is never
    // steered here.
    float driven = Vec3::distance(car->position(), start);
    EXPECT_NEAR(totalReported(), driven, 0.5f);
    EXPECT_NEAR(gm->Data->totalDistanceDriven, before + reportedDistances.back(), 1e-3f);
    // The counter is cleared with the last report, so the next drive does not count the same
    // metres again.
    EXPECT_EQ(entry->sessionDistance(), 0.0f);
}

TEST_F(PlayerScene, TeleportOfSixtyMetresAddsNoDistance) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    enter(car);
    auto* rb = car->getComponent<eng::RigidBody>();
    rb->teleport(car->position() + Vec3{60, 0, 0}, car->rotation());
    run(0.5f);
    // Leaving reports whatever is still pending, so the total checked next would include the 60 m
    // if the jump had been counted.
    entry->ExitCar();
    EXPECT_LT(totalReported(), 0.5f);
}

TEST_F(PlayerScene, FlippedCarGoesBackToNearestFreeWaypointWithinTwoSeconds) {
    // From the car at the origin the waypoints are 30, 12 and 40 m away. With the one at 12 m
    // blocked, the one at 30 m is the nearest free one.
    makeRoad({{30, 0, 0}, {12, 0, 0}, {-40, 0, 0}});
    // The nearest waypoint is taken by another car.
    eng::SceneObject* blocker = box("ParkedCar", {12, 0.8f, 0}, {1.8f, 1.2f, 4}, 0);
    blocker->tag = "Car";
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    enter(car);
    std::vector<bool> changes;
    // Subscribed before the flip so that both the change to stuck and the change back are
    // recorded, in order.
    car->getComponent<CarController>()->OnStuckChanged.add([&](bool s) { changes.push_back(s); });
    auto* rb = car->getComponent<eng::RigidBody>();
    // Turning about the forward axis puts the roof down but keeps the heading, so the +Z check
    // after the rescue still has a meaning.
    rb->teleport({0, 1.5f, 0}, eng::Quat::angleAxis(180.0f, Vec3::forward()));  // on its roof
    rb->setVelocity({});
    float t = runUntil(2.0f, [&] { return !changes.empty(); });
    ASSERT_GE(t, 0.0f) << "no teleport within 2 s";
    // Lying on the roof has to last 1.5 s before it counts as stuck, so an earlier teleport is as
    // wrong as a late one.
    EXPECT_GE(t, 1.5f);
    // The wait ends at the first change, yet both are expected already: becoming stuck, the
    // teleport and becoming free happen within the same step.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0]);
    EXPECT_FALSE(changes[1]);
    EXPECT_FALSE(car->getComponent<CarController>()->IsStuck());
    // Upright, 0.6 above the ground at the free waypoint (30, 0, 0), still facing along +Z.
    EXPECT_NEAR(car->position().x, 30.0f, 0.05f);
    EXPECT_NEAR(car->position().z, 0.0f, 0.05f);
    EXPECT_NEAR(car->position().y, 0.6f, 0.05f);
    EXPECT_GT(car->up().y, 0.99f);
    EXPECT_GT(car->forward().z, 0.99f);
    // And it settles there on its wheels.
    run(1.0f);
    EXPECT_GT(car->up().y, 0.95f);
}

TEST_F(PlayerScene, StuckAgainstWallAtFullThrottleTeleports) {
    // From the start the second waypoint is about 36 m away (20 across, 30 ahead) and the first 60
    // m, so the second is the one to expect.
    makeRoad({{0, 0, -60}, {20, 0, 30}});
    box("Wall", {0, 1.5f, 5.0f}, {10, 3, 1});
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    enter(car);
    Vec3 atTeleport;
    bool teleported = false;
    // The change back to free comes after the car has been moved, so its position here is the
    // landing place. It is stored at once because the throttle stays on and the car would drive
    // away from it.
    car->getComponent<CarController>()->OnStuckChanged.add([&](bool s) {
        if (!s && !teleported) {
            teleported = true;
            atTeleport = car->position();
        }
    });
    input().setAxis("Vertical", 1.0f);
    float t = runUntil(6.0f, [&] { return teleported; });
    // Three seconds of throttle without progress are needed, and t also contains the short
    // approach to the wall, so 3 s is a lower bound. A timeout gives a negative t and fails here
    // too.
    ASSERT_GE(t, 3.0f) << "teleported after " << t << " s";
    EXPECT_NEAR(atTeleport.x, 20.0f, 0.05f);  // nearest waypoint to the wall
    EXPECT_NEAR(atTeleport.z, 30.0f, 0.05f);
}

TEST_F(PlayerScene, RingSearchWhenEveryWaypointIsTaken) {
    makeRoad({{30, 0, 0}});
    box("ParkedCar", {30, 0.8f, 0}, {1.8f, 1.2f, 4})->tag = "Car";
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    auto* ctl = car->getComponent<CarController>();
    Vec3 before = car->position();
    // Called directly on a car nobody has entered; the teleport needs neither a driver nor the
    // stuck timers.
    EXPECT_TRUE(ctl->TeleportToSafePosition());
    // First ring position: 6 m straight ahead, on the ground + 0.6.
    EXPECT_NEAR(car->position().x, before.x, 0.05f);
    EXPECT_NEAR(car->position().z, before.z + 6.0f, 0.05f);
    EXPECT_NEAR(car->position().y, 0.6f, 0.05f);

    // Nothing counts as ground: all 32 ring positions fail and the car stays.
    ctl->teleportGroundLayer = eng::layerBit(eng::Layers::Water);
    // Read after the first teleport, so this is the ring position. No time runs before the
    // comparison, so exact equality holds unless the failed search moves the car.
    Vec3 here = car->position();
    EXPECT_FALSE(ctl->TeleportToSafePosition());
    EXPECT_EQ(car->position(), here);
}

TEST_F(PlayerScene, WaypointUnderTheCarIsNotMistakenForGround) {
    // The only waypoint lies right beneath the car, so a search for ground from above meets the
    // car's own body first. Taking its roof as ground would put the car well above 0.6.
    makeRoad({{0, 0, 0}});
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    EXPECT_TRUE(car->getComponent<CarController>()->TeleportToSafePosition());
    EXPECT_NEAR(car->position().y, 0.6f, 0.05f);  // the ground, not the car's own roof
}

TEST_F(PlayerScene, ForceExitLeavesAtAnySpeed) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    enter(car);
    input().setAxis("Vertical", 1.0f);
    run(3.0f);
    input().clearAxis("Vertical");
    // Above 2 m/s a normal ExitCar() would refuse, so the forced exit is really put to the test.
    ASSERT_GT(car->getComponent<eng::RigidBody>()->speed(), 2.0f);
    entry->ForceExitCarInstant();
    EXPECT_FALSE(entry->driving);
    EXPECT_FALSE(entry->opening);
    // Both car references have to be dropped, so nothing keeps pointing at the car just left.
    EXPECT_EQ(entry->currentcar.get(), nullptr);
    EXPECT_EQ(entry->nearestCar.get(), nullptr);
    EXPECT_FALSE(car->getComponent<CarController>()->enabled());
    EXPECT_TRUE(car->getComponent<eng::RigidBody>()->isKinematic());
    // The forced exit must report the remainder as well. Full throttle for the same three seconds
    // covers over 20 m in the earlier test, so 15 leaves some slack.
    EXPECT_GT(totalReported(), 15.0f);  // the whole drive was reported
}

}  // namespace taxi::test

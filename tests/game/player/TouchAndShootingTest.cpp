// Touch look deltas, the rig camera switching, aiming, and the shooting rules: cooldown,
// crime report on each press, target and head flags, damage and the alarm.
#include <gtest/gtest.h>

#include <vector>

#include "PlayerSceneFixture.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/player/CameraCollision.h"
#include "game/player/CameraRigManager.h"
#include "game/player/CameraRigMobileInput.h"
#include "game/player/CarCameraController.h"
#include "game/player/PlayerShooting.h"
#include "game/player/ReactivePedestrianLink.h"
#include "game/player/RigCamera.h"
#include "game/player/TouchInputManager.h"

namespace taxi::test {

using eng::Touch;
using eng::TouchPhase;
using eng::Vec2;
using eng::Vec3;

namespace {
Touch touch(int id, TouchPhase phase, Vec2 pos) {
    Touch t;
    t.fingerId = id;
    t.phase = phase;
    t.position = pos;
    return t;
}

struct CountingPedestrian : ReactivePedestrianLink {
    int damage = 0, heard = 0;
    bool dead = false;
    void TakeDamage(int d) override { damage += d; }
    void OnHeardShooting(const Vec3&) override { ++heard; }
    void BoostSpeed() override {}
    bool IsDead() const override { return dead; }
};
}  // namespace

TEST(TouchInputManager, LookFingerRules) {
    TouchInputManager m;
    auto none = [](const Touch&) { return false; };
    auto overButton = [](const Touch& t) { return t.position.y < 100; };  // a button strip at the bottom
    const float w = 1000;

    // Starts on the left half: never turns the camera, even when it slides right.
    m.ProcessTouches({touch(0, TouchPhase::Began, {300, 500})}, w, none);
    m.ProcessTouches({touch(0, TouchPhase::Moved, {800, 500})}, w, none);
    EXPECT_EQ(m.delta(), (Vec2{}));
    m.ProcessTouches({touch(0, TouchPhase::Ended, {800, 500})}, w, none);

    // Starts on a button in the right half: ignored too.
    m.ProcessTouches({touch(1, TouchPhase::Began, {800, 50})}, w, overButton);
    m.ProcessTouches({touch(1, TouchPhase::Moved, {820, 300})}, w, overButton);
    EXPECT_EQ(m.delta(), (Vec2{}));
    m.ProcessTouches({touch(1, TouchPhase::Ended, {820, 300})}, w, overButton);

    // Exactly at the zone start counts.
    m.ProcessTouches({touch(2, TouchPhase::Began, {500, 500}), touch(3, TouchPhase::Began, {700, 500})}, w,
                     none);
    EXPECT_EQ(m.lookFinger(), 2);
    m.ProcessTouches({touch(2, TouchPhase::Moved, {510, 495}), touch(3, TouchPhase::Moved, {900, 100})}, w,
                     none);
    EXPECT_EQ(m.delta(), (Vec2{10, -5}));  // only the first finger
    m.ProcessTouches(
        {touch(2, TouchPhase::Stationary, {510, 495}), touch(3, TouchPhase::Stationary, {900, 100})}, w,
        none);
    EXPECT_EQ(m.delta(), (Vec2{}));  // delta is per frame
    m.ProcessTouches({touch(2, TouchPhase::Moved, {530, 495}), touch(3, TouchPhase::Moved, {950, 100})}, w,
                     none);
    EXPECT_EQ(m.delta(), (Vec2{20, 0}));
    // The look finger lifts in a frame where it had moved: zero delta, and no take-over.
    m.ProcessTouches({touch(2, TouchPhase::Ended, {560, 495}), touch(3, TouchPhase::Moved, {990, 100})}, w,
                     none);
    EXPECT_EQ(m.delta(), (Vec2{}));
    EXPECT_EQ(m.lookFinger(), -1);
    m.ProcessTouches({touch(3, TouchPhase::Moved, {999, 100})}, w, none);
    EXPECT_EQ(m.delta(), (Vec2{}));
    // A cancelled look finger frees the slot too.
    m.ProcessTouches({touch(4, TouchPhase::Began, {900, 500})}, w, none);
    m.ProcessTouches({touch(4, TouchPhase::Cancelled, {900, 500})}, w, none);
    EXPECT_EQ(m.lookFinger(), -1);
}

TEST(TouchInputManager, OneInstanceAndZeroDeltaWithoutOne) {
    eng::World world;
    EXPECT_EQ(TouchInputManager::CameraDelta(), (Vec2{}));
    auto* a = world.createObject("Touch")->addComponent<TouchInputManager>();
    world.createObject("Touch2")->addComponent<TouchInputManager>();
    world.frame(0.02f);
    EXPECT_EQ(TouchInputManager::Instance.get(), a);
    EXPECT_EQ(world.findObjectsOfType<TouchInputManager>().size(), 1u);
}

class FootScene : public PlayerScene {
protected:
    CameraRigManager* rig = nullptr;
    eng::SceneObject *foot = nullptr, *aim = nullptr, *carCam = nullptr;
    PlayerShooting* shooting = nullptr;
    PlayerMovement* movement = nullptr;
    eng::SceneObject* muzzle = nullptr;

    void SetUp() override {
        PlayerScene::SetUp();
        foot = world.createObject("vcamFoot");
        aim = world.createObject("vcamAim");
        carCam = world.createObject("vcamCar");
        for (auto* o : {foot, aim, carCam}) o->addComponent<RigCamera>()->followTarget = player;
        rig = world.createObject("Rig")->addComponent<CameraRigManager>();
        rig->vcamFoot = foot;
        rig->vcamAim = aim;
        rig->vcamCar = carCam;
        movement = player->getComponent<PlayerMovement>();
        muzzle = world.createObject("Muzzle", player);
        muzzle->setLocalPosition({0, 1.5f, 0.5f});
        shooting = player->addComponent<PlayerShooting>();
        shooting->player = movement;
        shooting->bulletSpawnPoint = muzzle;
        world.frame(0.02f);
    }
    CountingPedestrian* pedestrianAt(const Vec3& pos, const char* tag) {
        eng::SceneObject* o = box("Pedestrian", pos, {0.6f, 1.8f, 0.6f});
        o->tag = tag;
        return o->addComponent<CountingPedestrian>();
    }
};

TEST_F(FootScene, RigFollowsEnteringAndAiming) {
    EXPECT_EQ(rig->CurrentState, CameraRigManager::CamState::Foot);
    EXPECT_TRUE(foot->activeSelf());
    EXPECT_FALSE(aim->activeSelf());
    EXPECT_FALSE(carCam->activeSelf());
    movement->Aim();
    EXPECT_TRUE(movement->isAiming);
    EXPECT_TRUE(movement->mobileAiming);
    EXPECT_EQ(rig->CurrentState, CameraRigManager::CamState::Aim);
    EXPECT_TRUE(aim->activeSelf());
    EXPECT_FALSE(foot->activeSelf());
    movement->Aim();
    EXPECT_EQ(rig->CurrentState, CameraRigManager::CamState::Foot);
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    enter(car);
    EXPECT_EQ(rig->CurrentState, CameraRigManager::CamState::Car);
    EXPECT_TRUE(carCam->activeSelf());
    car->getComponent<eng::RigidBody>()->setVelocity({});
    entry->ExitCar();
    EXPECT_EQ(rig->CurrentState, CameraRigManager::CamState::Foot);
}

TEST_F(FootScene, GettingIntoACarEndsAiming) {
    eng::SceneObject* cross = world.createObject("Crosshair");
    shooting->crosshair = cross;
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    movement->SetAim(true);
    shooting->OnShootButtonDown();  // fire held while getting in; its release never arrives
    run(0.1f);
    ASSERT_TRUE(cross->activeSelf());
    enter(car);
    run(0.1f);
    EXPECT_FALSE(movement->isAiming);
    EXPECT_FALSE(cross->activeSelf());  // no crosshair over the road
    EXPECT_EQ(rig->CurrentState, CameraRigManager::CamState::Car);
    car->getComponent<eng::RigidBody>()->setVelocity({});
    entry->ExitCar();
    ASSERT_FALSE(entry->driving);
    EXPECT_EQ(rig->CurrentState, CameraRigManager::CamState::Foot);
    int shots = shooting->shotsFired();
    movement->SetAim(true);
    run(1.0f);
    EXPECT_EQ(shooting->shotsFired(), shots);  // the old press does not keep firing
}

TEST_F(FootScene, TouchFireOneShotPerHalfSecondWhileAimingAndCrimeOnEveryPress) {
    int crimes = 0;
    SignalSubscriptions subs;
    subs.add(GameSignals::of(world).shotFired, [&](eng::Vec3) { ++crimes; });
    shooting->OnShootButtonDown();
    run(1.0f);
    EXPECT_EQ(shooting->shotsFired(), 0);  // not aiming
    shooting->OnShootButtonUp();
    EXPECT_EQ(crimes, 1);  // reported although nothing was fired

    movement->SetAim(true);
    shooting->OnShootButtonDown();
    // 0.02 s frames for 1.99 s: shots at 0, 0.5, 1.0, 1.5 s after the first aiming frame.
    run(1.99f);
    EXPECT_EQ(shooting->shotsFired(), 4);
    shooting->OnShootButtonUp();
    run(1.0f);
    EXPECT_EQ(shooting->shotsFired(), 4);
    EXPECT_EQ(crimes, 2);
}

// On a desktop the held left button aims and fires; each press that fires is one crime, as a press
// of the fire button is (a mouse player used to shoot with the police none the wiser).
TEST_F(FootScene, MouseFireIsACrimeOncePerPress) {
    int crimes = 0;
    SignalSubscriptions subs;
    subs.add(GameSignals::of(world).shotFired, [&](eng::Vec3) { ++crimes; });
    movement->onpc = shooting->onpc = true;
    input().pressMouse(eng::MouseButton::Left);
    run(1.99f);
    EXPECT_EQ(shooting->shotsFired(), 4);
    EXPECT_EQ(crimes, 1);
    input().releaseMouse(eng::MouseButton::Left);
    run(0.1f);
    input().pressMouse(eng::MouseButton::Left);
    run(0.2f);
    input().releaseMouse(eng::MouseButton::Left);
    run(0.1f);
    EXPECT_EQ(shooting->shotsFired(), 5);
    EXPECT_EQ(crimes, 2);
}

TEST_F(FootScene, TargetAndHeadFlagsClearOnlyWhenTheRayFindsNothing) {
    using Hit = PlayerShooting::AimHit;
    shooting->ApplyTargetCheck(Hit::NpcHead, nullptr);
    EXPECT_TRUE(shooting->targetDetected());
    EXPECT_TRUE(shooting->headshot);
    shooting->ApplyTargetCheck(Hit::Other, nullptr);  // a wall
    EXPECT_TRUE(shooting->targetDetected());
    EXPECT_TRUE(shooting->headshot);
    shooting->ApplyTargetCheck(Hit::Npc, nullptr);  // a body: the head flag stays
    EXPECT_TRUE(shooting->headshot);
    shooting->ApplyTargetCheck(Hit::Nothing, nullptr);
    EXPECT_FALSE(shooting->targetDetected());
    EXPECT_FALSE(shooting->headshot);
}

TEST_F(FootScene, HeadshotAfterWallStillDealsTenAndShotsAlarmNearbyPedestrians) {
    // The player looks along +Z from (-3, 1.05, 0): a head 5 m ahead, a bystander 10 m to the side,
    // one 20 m away (out of earshot) and a dead one close by.
    CountingPedestrian* target = pedestrianAt({-3, 2.55f, 5}, "npc_head");
    CountingPedestrian* near = pedestrianAt({7, 1, 0}, "npc");
    CountingPedestrian* far = pedestrianAt({-3, 1, -20}, "npc");
    CountingPedestrian* dead = pedestrianAt({-6, 1, 0}, "npc");
    dead->dead = true;
    movement->SetAim(true);
    run(0.1f);
    EXPECT_TRUE(shooting->targetDetected());
    EXPECT_TRUE(shooting->headshot);
    shooting->Shoot();
    EXPECT_EQ(target->damage, 10);
    EXPECT_EQ(near->heard, 1);
    EXPECT_EQ(far->heard, 0);
    EXPECT_EQ(dead->heard, 0);
    EXPECT_EQ(target->heard, 1);

    movement->SetAim(false);
    run(0.1f);
    shooting->Shoot();  // not aiming: nothing at all
    EXPECT_EQ(near->heard, 1);
}

TEST_F(FootScene, RigMobileInputOrbitsWithTheLookDelta) {
    auto* tm = world.createObject("Touch")->addComponent<TouchInputManager>();
    auto* orbit = foot->addComponent<CameraRigMobileInput>();
    run(0.1f);
    EXPECT_NEAR(orbit->targetYaw(), 0.0f, 1e-4f);
    input().touchDown(1, {1000, 300});
    world.frame(0.02f);
    input().touchMove(1, {1100, 300});
    world.frame(0.02f);
    EXPECT_NEAR(orbit->targetYaw(), 30.0f, 1e-3f);  // 100 px x 0.3
    float yaw = orbit->yaw();
    EXPECT_GT(yaw, 0.0f);
    EXPECT_LT(yaw, 30.0f);  // smoothed toward it
    input().touchUp(1);
    run(1.0f);
    EXPECT_NEAR(orbit->yaw(), 30.0f, 0.5f);
    // The offset puts the camera behind-left of the player at distance 5, height 2 above the orbit.
    Vec3 off = foot->getComponent<RigCamera>()->followOffset;
    EXPECT_NEAR(off.y, 2.0f + 5.0f * std::sin(10.0f * eng::kDeg2Rad), 0.1f);
    (void)tm;
}

// Mouse look and a finger on the right half turn the foot camera alike; a finger that starts on
// the left half or on an interface element does not; Escape lets the mouse go.
TEST_F(FootScene, MouseAndTouchLookTurnTheFootCameraByTheExpectedAngle) {
    world.system<eng::UiSystem>().setScreenSize({1000, 600});
    eng::SceneObject* canvas = world.createObject("Canvas");
    canvas->addComponent<eng::Canvas>()->referenceResolution = {1000, 600};
    eng::SceneObject* button = world.createObject("Button", canvas);
    auto* rt = button->addComponent<eng::RectTransform>();
    rt->anchorMin = rt->anchorMax = {1, 0};
    rt->anchoredPosition = {-100, 100};  // covers x 800..1000, y 0..200
    rt->sizeDelta = {200, 200};
    button->addComponent<eng::Image>();
    auto* look = world.createObject("Touch")->addComponent<TouchInputManager>();
    auto* orbit = foot->addComponent<CameraRigMobileInput>();
    run(0.1f);
    ASSERT_TRUE(world.system<eng::Input>().pointerCaptured());  // the city is played

    struct Case {
        const char* what;
        bool mouse;
        Vec2 from;   // where the finger goes down
        float turn;  // degrees of yaw
    } cases[] = {
        {"mouse 100 px right", true, {}, 100 * 0.5f * 0.3f},  // pointer x sensitivity x rig input
        {"finger 50 px right on the right half", false, {700, 400}, 50 * 0.3f},
        {"finger on the left half", false, {300, 400}, 0.0f},
        {"finger from a button", false, {900, 100}, 0.0f},
    };
    for (const Case& c : cases) {
        const float before = orbit->yaw();
        if (c.mouse) {
            input().movePointer({100, 0});
        } else {
            input().touchDown(1, c.from);
            world.frame(0.02f);
            input().touchMove(1, c.from + Vec2{50, 0});
        }
        world.frame(0.02f);
        if (!c.mouse) input().touchUp(1);
        run(1.0f);
        EXPECT_NEAR(eng::deltaAngle(before, orbit->yaw()), c.turn, 0.2f) << c.what;
    }

    input().tapKey(eng::Key::Escape);
    run(0.1f);
    EXPECT_FALSE(world.system<eng::Input>().pointerCaptured());
    const float before = orbit->yaw();
    input().movePointer({100, 0});
    run(0.5f);
    EXPECT_NEAR(orbit->yaw(), before, 1e-3f);  // a free pointer does not look around
    (void)look;
}

}  // namespace taxi::test

namespace taxi::test {

TEST_F(PlayerScene, CollisionCameraKeepsMinimumDistanceBeforeAWall) {
    // The player faces +Z; a wall 1 m behind it.
    box("Wall", {-3, 2, -1.5f}, {10, 4, 1});
    eng::SceneObject* camObj = world.createObject("Camera");
    auto* cam = camObj->addComponent<CameraCollision>();
    cam->target = player;
    run(2.0f);
    EXPECT_FLOAT_EQ(cam->wantedDistance(), 2.0f);
    EXPECT_NEAR(Vec3::distance(camObj->position(), player->position()), 2.0f, 0.05f);
    EXPECT_FLOAT_EQ(CameraCollision::ClampedDistance(false, 0, 5.385f, 0.5f, 2, 5), 5.0f);
    EXPECT_FLOAT_EQ(CameraCollision::ClampedDistance(true, 3.5f, 5.385f, 0.5f, 2, 5), 3.0f);
}

TEST_F(PlayerScene, ChaseCameraSwingsToTheFrontWhileReversing) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    auto* chase = world.createObject("ChaseCam")->addComponent<CarCameraController>();
    chase->SetCar(car);
    enter(car);
    entry->ReverseCar();
    run(1.9f);
    EXPECT_FALSE(chase->reversing());
    run(1.0f);
    EXPECT_TRUE(chase->reversing());
    run(3.0f);
    EXPECT_GT(chase->currentOffset().z, 3.0f);  // heading for +5, in front of the car
    entry->AccelerateCar();
    auto* rb = car->getComponent<eng::RigidBody>();
    ASSERT_GE(runUntil(10.0f, [&] { return Vec3::dot(rb->velocity(), car->forward()) > 0.5f; }), 0.0f);
    run(0.1f);  // moving forward again
    EXPECT_FALSE(chase->reversing());
    EXPECT_LT(chase->currentOffset().z, 5.0f);  // gradually back behind
}

}  // namespace taxi::test

namespace taxi::test {

TEST_F(PlayerScene, WalkingSprintingAndAimingSpeeds) {
    auto* pm = player->getComponent<PlayerMovement>();
    run(0.5f);  // land on the ground
    input().setAxis("Vertical", 1.0f);
    Vec3 a = player->position();
    run(1.0f);
    EXPECT_NEAR(player->position().z - a.z, 3.0f, 0.15f);  // walkSpeed, along the camera's forward (+Z)
    pm->ToggleSprint();
    a = player->position();
    run(1.0f);
    EXPECT_NEAR(player->position().z - a.z, 6.0f, 0.2f);
    pm->SetAim(true);  // sprinting is ignored while aiming
    a = player->position();
    run(1.0f);
    EXPECT_NEAR(player->position().z - a.z, 3.0f, 0.15f);
    EXPECT_FLOAT_EQ(PlayerMovement::SpeedParameter(1.0f, pm->currentSpeed(), pm->sprintSpeed), 0.5f);
    // Keyboard and joystick add up: both forward is twice the distance.
    Vec3 d = PlayerMovement::MoveDirection({0, -0.5f, 2}, {3, 0, 0}, 0.0f, 2.0f);
    EXPECT_NEAR(d.z, 2.0f, 1e-5f);
    EXPECT_NEAR(d.y, 0.0f, 1e-6f);
}

}  // namespace taxi::test

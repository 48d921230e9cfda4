// Stealing a traffic car: the driver is thrown out at its anchor and runs, the theft is reported
// once with each report guarded; the own garage car is no theft. Also the brake lights, the crash
// counter and the teleport button that follow the car.
#include <stdexcept>

#include "PlayerSceneFixture.h"
#include "engine/anim/Animator.h"
#include "engine/render/Light.h"
#include "engine/ui/Button.h"
#include "game/common/GameLayers.h"
#include "game/player/BrakeLightController.h"
#include "game/player/CarCrashDetector.h"
#include "game/player/CarStuckUI.h"
#include "game/player/ReactivePedestrianLink.h"
#include "game/player/TrafficDriverLink.h"

namespace taxi::test {

using eng::Vec3;

namespace {

// Answers with whatever the test put into it. The float argument is ignored, so the braking answer
// changes when the test flips the flag and not with speed.
struct FakeTrafficDriver : TrafficDriverLink {
    eng::Ref<eng::SceneObject> figure;
    bool braking = false;
    eng::SceneObject* TrafficDriverFigure() const override { return figure.get(); }
    bool TrafficWheelsBraking(float) const override { return braking; }
};

// Records the calls a pedestrian receives; boosts tells the theft tests whether the thrown driver
// was told to run, and how many times.
struct FakePedestrian : ReactivePedestrianLink {
    int boosts = 0, damage = 0, heard = 0;
    bool dead = false;
    void TakeDamage(int d) override { damage += d; }
    void OnHeardShooting(const Vec3&) override { ++heard; }
    void BoostSpeed() override { ++boosts; }
    bool IsDead() const override { return dead; }
};

}  // namespace

class TheftScene : public PlayerScene {
protected:
    // Builds a car without PlayerOwnedCar, so that taking it counts as theft, and seats a driver
    // under its DrivingPosition anchor. link and ped are filled in through the references and hold
    // nothing usable before the call.
    eng::SceneObject* stealable(FakeTrafficDriver*& link, FakePedestrian*& ped) {
        eng::SceneObject* car = makeCar("TrafficCar", {0, 0.9f, 0}, false);
        anchorAt(car, "EnterPositionNPC", {-2.0f, -0.3f, 0.0f});
        link = car->addComponent<FakeTrafficDriver>();
        eng::SceneObject* driver = world.createObject("Driver", car->find("DrivingPosition"));
        ped = driver->addComponent<FakePedestrian>();
        // Starts switched off, so the enabled() check after the theft proves that something
        // switched it on.
        ped->setEnabled(false);
        eng::SceneObject* body = world.createObject("Body", driver);
        auto* anim = body->addComponent<eng::Animator>();
        // driving starts true and the one transition needs it false, so the figure keeps sitting
        // until the flag is cleared.
        anim->addBool("driving", true);
        anim->addState(eng::AnimState("Sitting"));
        anim->addState(eng::AnimState("Walking"));
        anim->addTransition(eng::AnimTransition(
            "Sitting", "Walking", {eng::AnimCondition("driving", eng::AnimConditionMode::IfNot)}, 0.1f));
        link->figure = driver;
        return car;
    }
};

TEST_F(TheftScene, StealingThrowsTheDriverOutAndReportsOnce) {
    // Two listeners (the wanted level and the daily missions) hear the one theft.
    int stolenReports = 0, missionSteps = 0;
    eng::SceneObject* reportedCar = nullptr;
    SignalSubscriptions subs;
    subs.add(signals().carStolen, [&](eng::SceneObject* c) {
        ++stolenReports;
        reportedCar = c;
    });
    subs.add(signals().carStolen, [&](eng::SceneObject*) { ++missionSteps; });
    FakeTrafficDriver* link;
    FakePedestrian* ped;
    eng::SceneObject* car = stealable(link, ped);
    settle();
    enter(car);
    // enter() steps no frames, so everything checked down to the anchor distance must already have
    // happened inside TryEnterNearestCar.
    EXPECT_FALSE(link->enabled());
    EXPECT_EQ(stolenReports, 1);
    EXPECT_EQ(missionSteps, 1);
    EXPECT_EQ(reportedCar, car);
    EXPECT_EQ(gm->Data->carsStolen, 1);
    eng::SceneObject* driver = entry->thrownDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->parent(), nullptr);  // detached at once
    // Read from the car rather than written as numbers, because settling on the wheels may have
    // shifted the car and the anchor with it.
    Vec3 npcAnchor = car->find("EnterPositionNPC")->position();
    EXPECT_LT(Vec3::distance(driver->position(), npcAnchor), 1e-3f);
    // The rest of the throw needs frames: the figure was exactly on the anchor above, and after
    // this second it stands 0.1 m higher.
    run(1.0f);
    EXPECT_TRUE(ped->enabled());
    EXPECT_EQ(ped->boosts, 1);  // the driver runs
    EXPECT_NEAR(driver->position().y, npcAnchor.y + 0.1f, 1e-3f);
}

// The listener's exception must end in the log and not escape from enter(). The theft count, the
// driving flag and the cleared opening flag show that the entry still ran to its end.
TEST_F(TheftScene, AFailingListenerDoesNotStopTheTheft) {
    SignalSubscriptions subs;
    subs.add(signals().carStolen, [](eng::SceneObject*) { throw std::runtime_error("missions broken"); });
    FakeTrafficDriver* link;
    FakePedestrian* ped;
    eng::SceneObject* car = stealable(link, ped);
    settle();
    // Capturing starts after settling, so the text found below comes from entering the car.
    eng::LogCapture log;
    enter(car);
    EXPECT_TRUE(log.containsSubstring("missions broken"));
    EXPECT_EQ(gm->Data->carsStolen, 1);
    EXPECT_TRUE(entry->driving);
    EXPECT_FALSE(entry->opening);
}

TEST_F(TheftScene, OwnCarIsNoTheft) {
    int stolenReports = 0;
    SignalSubscriptions subs;
    subs.add(signals().carStolen, [&](eng::SceneObject*) { ++stolenReports; });
    // The last argument attaches PlayerOwnedCar; the listener stays subscribed to catch a report
    // that must not come.
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0}, true);
    settle();
    enter(car);
    EXPECT_EQ(stolenReports, 0);
    EXPECT_EQ(gm->Data->carsStolen, 0);
}

TEST_F(TheftScene, MissingAnchorsKeepThePlayerOnFoot) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    // EnterPosition stays in place, so a car that lacks just one of the two required anchors must
    // be refused as well.
    world.destroyImmediate(car->find("DrivingPosition"));
    settle();
    // enter() cannot be used here because it asserts that the player ends up driving, so its 2 m
    // placement is repeated by hand.
    player->setPosition(car->position() + Vec3{-2, 0, 0});
    eng::LogCapture log;
    entry->TryEnterNearestCar();
    EXPECT_TRUE(log.contains("EnterPosition or DrivingPosition not found!"));
    EXPECT_FALSE(entry->driving);
    EXPECT_FALSE(entry->opening);
    // A refused entry must leave walking enabled, or the player could neither drive nor move.
    EXPECT_TRUE(player->getComponent<PlayerMovement>()->enabled());
}

TEST_F(TheftScene, BrakeLightsFollowTheWheelsAndTheTrafficDriver) {
    FakeTrafficDriver* link;
    FakePedestrian* ped;
    eng::SceneObject* car = stealable(link, ped);
    auto* lights = car->addComponent<BrakeLightController>();
    run(0.1f);
    // makeCar builds no brake lights, so finding these children shows that the controller created
    // them.
    eng::SceneObject* left = car->find("BrakeLightLeft");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(car->find("BrakeLightRight"), nullptr);
    auto* l = left->getComponent<eng::Light>();
    EXPECT_FALSE(l->enabled());
    EXPECT_EQ(left->localPosition(), (Vec3{-0.4f, 0.3f, -1.9f}));
    EXPECT_FLOAT_EQ(l->range, 8.0f);
    link->braking = true;  // the traffic driver brakes
    run(0.05f);
    EXPECT_TRUE(l->enabled());
    link->braking = false;
    run(0.05f);
    EXPECT_FALSE(lights->lit());
    // Entering disables the driver link, as the theft test checks, so from here the lights must
    // answer to the player's own braking.
    enter(car);
    entry->Brake();
    run(0.05f);
    EXPECT_TRUE(l->enabled());
    entry->IdleCar();
    run(0.05f);
    EXPECT_FALSE(l->enabled());
}

// Impact strength, tag, layer and time in seconds are passed in directly, so no physics or frames
// are needed to test the cooldowns.
TEST(CarCrashDetector, CooldownAndPoliceHits) {
    eng::World world;
    CarCrashDetector& d = *world.createObject("Car")->addComponent<CarCrashDetector>();
    int stars = 0;
    // Held by pointer so that the listener can be dropped halfway through the test.
    auto subs = std::make_unique<SignalSubscriptions>();
    subs->add(GameSignals::of(world).policeRammed, [&](int s) { stars += s; });
    int police = eng::Layers::nameToLayer("Police");
    d.HandleCollision(6.0f, "Car", 0, 1.0f);
    d.HandleCollision(6.0f, "Car", 0, 1.3f);  // 0.3 s later: the same crash
    EXPECT_EQ(d.crashCount, 1);
    d.HandleCollision(4.0f, "Car", police, 5.0f);  // too soft for a crash, so no police hit either
    EXPECT_EQ(d.crashCount, 1);
    EXPECT_EQ(stars, 0);
    d.HandleCollision(5.0f, "Car", police, 6.0f);
    EXPECT_EQ(d.crashCount, 2);
    EXPECT_EQ(stars, 1);
    d.HandleCollision(9.0f, "Car", police, 8.0f);  // within the 3 s police cooldown
    EXPECT_EQ(d.crashCount, 3);
    EXPECT_EQ(stars, 1);
    // 3.1 s after the hit at 6.0 a star is given again, although the hit at 8.0 was 1.1 s ago: a
    // hit inside the police cooldown does not restart it.
    d.HandleCollision(9.0f, "Car", police, 9.1f);
    EXPECT_EQ(stars, 2);
    subs.reset();  // no wanted system: crashes still count
    d.HandleCollision(9.0f, "Car", police, 20.0f);
    // The five are those at 1.0, 6.0, 8.0, 9.1 and 20.0 s; the repeat at 1.3 s and the soft hit at
    // 5.0 s were dropped.
    EXPECT_EQ(d.crashCount, 5);
    d.ResetCrashes();
    EXPECT_EQ(d.crashCount, 0);
}

TEST_F(TheftScene, TeleportButtonShownOnlyWhileTheDrivenCarIsStuck) {
    eng::SceneObject* canvas = world.createObject("Canvas");
    eng::SceneObject* btnObj = world.createObject("TeleportButton", canvas);
    auto* button = btnObj->addComponent<eng::Button>();
    auto* ui = world.createObject("StuckUI")->addComponent<CarStuckUI>();
    ui->teleportButton = button;
    int bounces = 0;
    SignalSubscriptions subs;
    subs.add(signals().popupRequest, [&](eng::SceneObject*) { ++bounces; });
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    auto* ctl = car->getComponent<CarController>();
    ctl->teleportGroundLayer = eng::layerBit(eng::Layers::Water);  // nowhere to go
    settle();
    EXPECT_FALSE(ui->buttonVisible());
    enter(car);
    run(0.1f);
    EXPECT_EQ(ui->watchedCar(), ctl);
    auto* rb = car->getComponent<eng::RigidBody>();
    // Half a turn about the forward axis puts the car roof down, and it drops from 1.5 m with its
    // wheels in the air.
    rb->teleport({0, 1.5f, 0}, eng::Quat::angleAxis(180.0f, Vec3::forward()));
    run(2.0f);
    EXPECT_TRUE(ctl->IsStuck());
    EXPECT_TRUE(ui->buttonVisible());
    // One request for the whole two seconds: the bounce belongs to the button's appearing and is
    // not repeated while it stays.
    EXPECT_EQ(bounces, 1);
    // Must come before the click, since with the water-only mask the teleport would find no ground
    // and the car would stay stuck.
    ctl->teleportGroundLayer = eng::kAllLayers;
    button->click();
    EXPECT_FALSE(ctl->IsStuck());
    EXPECT_FALSE(ui->buttonVisible());
}

}  // namespace taxi::test

namespace taxi::test {

using eng::Vec3;

// link->figure still points to the driver after the theft, so a second entry could seize the same
// figure again. Parking it at (25, 0, 25), far from the car, makes any such pull back to the
// anchor visible.
TEST_F(TheftScene, ReenteringAStolenCarLeavesItsFormerDriverAlone) {
    FakeTrafficDriver* link;
    FakePedestrian* ped;
    eng::SceneObject* car = stealable(link, ped);
    settle();
    enter(car);
    run(1.0f);
    eng::SceneObject* driver = link->figure.get();
    ASSERT_EQ(ped->boosts, 1);
    // The driver has run off down the street; the player parks and gets back in.
    driver->setPosition({25, 0, 25});
    car->getComponent<eng::RigidBody>()->setVelocity({});
    entry->ExitCar();
    ASSERT_FALSE(entry->driving);
    enter(car);
    run(1.0f);
    EXPECT_LT(Vec3::distance(driver->position(), {25, 0, 25}), 1e-3f);
    EXPECT_EQ(ped->boosts, 1);
    // The second entry threw nobody out, so the driver remembered from the first one must be gone
    // too.
    EXPECT_EQ(entry->thrownDriver(), nullptr);
}

TEST_F(TheftScene, PoliceRammingAParkedCarRaisesTheWantedLevel) {
    int stars = 0;
    SignalSubscriptions subs;
    subs.add(signals().policeRammed, [&](int s) { stars += s; });
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    settle();
    enter(car);
    entry->ExitCar();
    ASSERT_FALSE(entry->driving);
    // Moves the player well away on the far side, so that the police box meets the car and nothing
    // else.
    player->setPosition({-30, 1.05f, 0});
    run(0.2f);
    // A police car comes in from the side at 8 m/s.
    eng::SceneObject* police = box("PoliceCar", {6, 0.9f, 0}, {1.8f, 1.0f, 4.2f}, GameLayers::Police);
    auto* prb = police->addComponent<eng::RigidBody>();
    prb->setMass(1400.0f);
    run(0.05f);
    prb->setVelocity({-8, 0, 0});
    // The facing sides are 6 - 0.9 - 0.9 = 4.2 m apart, about 0.5 s at 8 m/s, so one second covers
    // approach and contact.
    run(1.0f);
    // Exactly one also means that settling, entering and leaving counted as no crash. makeCar does
    // not add the detector itself, so the check relies on game code having attached it.
    EXPECT_EQ(car->getComponent<CarCrashDetector>()->crashCount, 1);
    EXPECT_EQ(stars, 1);
}

TEST_F(TheftScene, ParkedCarDoesNotKeepItsBrakeLightsOn) {
    eng::SceneObject* car = makeCar("Taxi", {0, 0.9f, 0});
    auto* lights = car->addComponent<BrakeLightController>();
    settle();
    enter(car);
    // Braking to a stop with Space held, then out.
    input().pressKey(eng::Key::Space);
    run(0.2f);
    // Without this the final check could pass on lights that had never come on.
    ASSERT_TRUE(lights->lit());
    entry->ExitCar();
    ASSERT_FALSE(entry->driving);
    // Released after the exit on purpose: the brake is still held at the moment of leaving, which
    // is when it could stick.
    input().releaseKey(eng::Key::Space);
    run(0.2f);
    EXPECT_FALSE(lights->lit());
}

}  // namespace taxi::test

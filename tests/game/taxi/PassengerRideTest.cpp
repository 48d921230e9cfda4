// A ride from the roadside to the destination: who boards and when, refusals of the classy
// passengers, patience against a late car, leaving the car during a ride, delivery from another
// car, the suspicious passenger's alert, and the first passenger of a scene.
#include <string>

#include "tests/game/taxi/TaxiSceneFixture.h"

namespace taxi::test {
namespace {

using eng::Vec3;
using State = Passenger::State;

// The limits are tested from both sides: a car at 7.9 m doing 3.0 m/s is boarded, while 3.2 m/s at
// 5 m and a standing car at 8.6 m are refused. Moving a limit past one of these samples changes
// the expected column.
TEST_F(TaxiScene, BoardsOnlyASlowCarWithinReach) {
    struct Case {
        float distance, speed;
        bool boards;
    };
    const Case cases[] = {{5, 0, true}, {7.9f, 3.0f, true}, {5, 3.2f, false}, {8.6f, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " m at " + std::to_string(c.speed) + " m/s");
        eng::SceneObject* car = makeCar("Taxi", {c.distance, 0.6f, 0});
        Passenger* p = placePassenger({0, 0, 0}, {0, 0, 200});
        drive(car);
        // Two pickup tests (every 0.3 s) while the car keeps its distance and speed.
        for (int i = 0; i < 30; ++i) {
            // The position is reset before each frame because the velocity would carry the car
            // away: 3 m/s for 0.6 s is 1.8 m, so the 7.9 m case would drift out to 9.7 m.
            car->setPosition({c.distance, 0.6f, 0});
            setSpeed(car, c.speed);
            world.frame(kDt);
        }
        EXPECT_EQ(p->currentState == State::InCar, c.boards);
        // The passenger's own state and the spawner's current passenger have to agree, on refusals
        // as well as on boardings.
        EXPECT_EQ(spawner->CurrentPassenger() == p, c.boards);
        if (c.boards) {
            ASSERT_NE(p->destinationMarker(), nullptr);
            EXPECT_TRUE(car->find("ArrowIndicator")->activeSelf());
            spawner->CurrentPassenger()->CancelRide();
        }
        world.destroy(&p->object().root());
        world.destroy(car);
        // No frame runs between destroying the car and clearing the driving flags, so the next
        // update does not find a driver in a destroyed car. Keep getOut ahead of run.
        getOut();
        run(0.1f);
    }
}

TEST_F(TaxiScene, ClassyPassengersRefuseStolenAndPrideCars) {
    struct Case {
        PassengerType type;
        const char* car;
        bool own;
        bool boards;
    };
    // Each refusal has one cause: the Sedan is not owned, and the two owned cars have "pride" in
    // their names, in mixed case and in mid-name for "my PRIDE 2". The last row shows that a
    // Normal passenger minds neither, boarding a Pride that is not owned.
    const Case cases[] = {
        {PassengerType::VIP, "Sedan", false, false},      {PassengerType::VIP, "Pride", true, false},
        {PassengerType::Girl, "my PRIDE 2", true, false}, {PassengerType::VIP, "Sedan", true, true},
        {PassengerType::Girl, "Coupe", true, true},       {PassengerType::Normal, "Pride", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.car) + (c.own ? " (own)" : " (stolen)"));
        eng::SceneObject* car = makeCar(c.car, {4, 0.6f, 0}, c.own);
        Passenger* p = placePassenger({0, 0, 0}, {0, 0, 200}, c.type);
        drive(car);
        // One second spans three pickup tests, at 0.3, 0.6 and 0.9 s, so a refusal has to hold
        // repeatedly and is not just a test that has yet to come.
        run(1.0f);
        EXPECT_EQ(p->currentState, c.boards ? State::InCar : State::Waiting);
        if (c.boards) spawner->CurrentPassenger()->CancelRide();
        world.destroy(&p->object().root());
        world.destroy(car);
        getOut();
        run(0.1f);
    }
}

TEST_F(TaxiScene, ExpiryBeatsAPickupInTheSameFrame) {
    eng::SceneObject* car = makeCar("Taxi", {4, 0.6f, 0});
    // Patience runs out on the frame of the second pickup test (0.6 s).
    Passenger* p = placePassenger({0, 0, 0}, {0, 0, 200}, PassengerType::Normal, 0, 0.6f);
    // Expiry destroys the passenger, so the test asks this reference whether it is alive instead
    // of reading through p, which would then dangle.
    eng::Ref<Passenger> ref(p);
    // The first pickup test, at 0.3 s, passes with nobody driving. The driver appears at 0.5 s,
    // and the run to 0.7 s then crosses 0.6 s, where the expiry and the second test meet.
    run(0.5f);
    drive(car);
    eng::LogCapture log;
    run(0.2f);
    EXPECT_FALSE(ref.alive());
    EXPECT_EQ(spawner->CurrentPassenger(), nullptr);
    EXPECT_EQ(spawner->debugLastEvent, "مسافر رفت (وقتش تمام شد)");
}

// The countdown lasts 8 s. The ride is still on at 7 s in both rounds; staying out cancels it by
// 8.05 s, and coming back keeps it going.
TEST_F(TaxiScene, LeavingTheCarCancelsAfterTheCountdownUnlessBackInTime) {
    for (bool comeBack : {false, true}) {
        SCOPED_TRACE(comeBack ? "back after 7 s" : "stays out");
        eng::SceneObject* car = makeCar("Taxi", {4, 0.6f, 0});
        Passenger* p = placePassenger({0, 0, 0}, {0, 0, 300});
        drive(car);
        run(0.4f);
        ASSERT_EQ(p->currentState, State::InCar);
        // The car stands in reach of the destination the whole time: delivery needs a driver.
        car->setPosition(p->Destination() + Vec3{0, 0.6f, 2});
        getOut();
        run(7.0f);
        EXPECT_EQ(p->currentState, State::InCar);
        EXPECT_FALSE(car->find("ArrowIndicator")->activeSelf());
        if (comeBack) {
            // The car leaves the destination before the player gets in, since a driver within
            // reach would deliver the passenger. At z = 100 it is 200 m short of the destination
            // at z = 300.
            car->setPosition({0, 0.6f, 100});
            drive(car);
            // Two more seconds make 9 s since the player got out, past the 8 s limit, so a
            // countdown that was still running would have cancelled the ride by now.
            run(2.0f);
            EXPECT_EQ(p->currentState, State::InCar);
            EXPECT_TRUE(car->find("ArrowIndicator")->activeSelf());
            EXPECT_EQ(spawner->debugLastEvent, "برگشتی! ادامه مسافرکشی");
            spawner->CurrentPassenger()->CancelRide();
        } else {
            EXPECT_EQ(spawner->debugLastEvent, "پیاده شدی! 8 ثانیه فرصت داری");
            run(1.05f);
            EXPECT_EQ(p->currentState, State::Cancelled);
            EXPECT_EQ(spawner->CurrentPassenger(), nullptr);
            EXPECT_EQ(spawner->debugLastEvent, "مسافر لغو شد (پیاده شدی)");
            EXPECT_EQ(p->destinationMarker(), nullptr);
        }
        // Neither ending may count as a delivery, although the car stood beside the destination
        // for 7 s.
        EXPECT_EQ(gm->Data->passengersDelivered, 0);
        getOut();
        run(0.1f);
        world.destroy(car);
    }
}

TEST_F(TaxiScene, DeliveredFromAnotherCarWithThatCarsCrashes) {
    eng::SceneObject* taxi = makeCar("Taxi", {4, 0.6f, 0});
    eng::SceneObject* other = makeCar("Other", {0, 0.6f, 150}, false);
    // The taxi keeps its count of zero, so the 2 in the logged line can come only from the car
    // that makes the delivery.
    other->getComponent<CarCrashDetector>()->crashCount = 2;
    // The allowance of 1000 s is far longer than the ride, so the time spent changing cars costs
    // nothing in the fare.
    Passenger* p = placePassenger({0, 0, 0}, {0, 0, 150}, PassengerType::Normal, 1000);
    drive(taxi);
    run(0.4f);
    ASSERT_EQ(p->currentState, State::InCar);
    getOut();
    // One second on foot is well inside the 8 s countdown, so the ride is still on when the player
    // takes the other car.
    run(1.0f);
    drive(other);  // within 5 m of the destination, standing
    // The capture has to exist before the delivery, or the summary line could be logged unseen.
    eng::LogCapture log;
    const float at = runUntil(1.0f, [&] { return p->currentState == State::Delivered; });
    ASSERT_GT(at, 0.0f);
    EXPECT_TRUE(other->find("ArrowIndicator")->activeSelf() == false);
    // The delivery is counted when the reward display reaches its total line, not when the state
    // changes, so the display gets time to finish before the record is read.
    run(6.0f);
    // 150 m: fare 90, no speed bonus lost to time; two crashes of the other car cost 30.
    EXPECT_TRUE(log.containsSubstring("تحویل [Normal]! فاصله: 150m | تصادف: 2 | کرایه: 100"));
    EXPECT_EQ(gm->Data->passengersDelivered, 1);
}

TEST_F(TaxiScene, GetsOutOnTheKerbSideUnlessSomethingStandsThere) {
    struct Case {
        const char* what;
        float blockHeight;  // a box right of the car (0: none)
        float expectX;
    };
    // The car stands at x = 0 facing +Z: its right is +X. A raised pavement (0.15 m) is no
    // obstacle; a wall is, and the passenger gets out on the left (the road side).
    const Case cases[] = {{"open", 0, 2.2f}, {"pavement", 0.15f, 2.2f}, {"wall", 3.0f, -2.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::SceneObject* block = nullptr;
        if (c.blockHeight > 0) {
            block = world.createObject("Block");
            // The box is 4 m wide and centred on x = 4.2, so its near face is at x = 2.2, where
            // the passenger would step out. Half its height as y puts its bottom on the ground.
            block->setPosition({4.2f, c.blockHeight * 0.5f, 20});
            block->addComponent<eng::BoxCollider>()->setSize({4, c.blockHeight, 60});
        }
        eng::SceneObject* car = makeCar("Taxi", {0, 0.6f, 17});
        // The destination is 3 m ahead of the car, already within delivery reach, so boarding
        // leads straight to delivery without moving the car.
        Passenger* p = placePassenger({2, 0, 17}, {0, 0, 20});
        drive(car);
        run(1.0f);
        ASSERT_EQ(p->currentState, State::Delivered);
        EXPECT_NEAR(p->object().position().x, c.expectX, 1e-3f);
        // On the pavement the passenger has to stand on its top, at 0.15 m. On open ground, or on
        // the left of a walled-off car, the height is 0.
        EXPECT_NEAR(p->object().position().y, c.blockHeight > 0 && c.expectX > 0 ? c.blockHeight : 0.0f,
                    1e-3f);
        world.destroy(&p->object().root());
        world.destroy(car);
        if (block) world.destroy(block);
        getOut();
        // The reward display of a clean trip without a time limit takes about 3.6 s, so 4 s lets
        // it end before the next case delivers.
        run(4.0f);
    }
}

TEST_F(TaxiScene, SuspiciousPassengerAlertsOnlyAListeningWantedSystem) {
    std::vector<int> alerts;
    // Runs one whole ride with a suspicious passenger and clears it away, so it can be repeated in
    // the same scene with different listeners and chances.
    auto board = [&] {
        eng::SceneObject* car = makeCar("Taxi", {4, 0.6f, 0});
        Passenger* p = placePassenger({0, 0, 0}, {0, 0, 200}, PassengerType::Suspicious);
        drive(car);
        run(0.4f);
        EXPECT_EQ(p->currentState, State::InCar);
        // The event text is copied before the cancel, since a later event may replace it.
        const std::string event = spawner->debugLastEvent;
        spawner->CurrentPassenger()->CancelRide();
        getOut();
        run(0.1f);
        world.destroy(car);
        world.destroy(&p->object().root());
        return event;
    };
    signals().suspiciousPassengerAlert.add([&](int stars) { alerts.push_back(stars); });
    // Nobody listens for crimes: no alert.
    EXPECT_EQ(board(), "مسافر سوار شد");
    EXPECT_TRUE(alerts.empty());

    // A chance of 1 makes the alert certain, so the result does not depend on a random draw.
    spawner->suspiciousPoliceChance = 1.0f;
    // An empty handler is enough: what counts is that something is subscribed to stolen cars, not
    // what it does.
    auto id = signals().carStolen.add([](eng::SceneObject*) {});
    EXPECT_EQ(board(), "مسافر مشکوک سوار شد؛ پلیس خبردار شد!");
    // Exactly one alert arrives, carrying one star; the first ride added nothing to the list.
    EXPECT_EQ(alerts, std::vector<int>{1});
    signals().carStolen.remove(id);
}

TEST_F(TaxiScene, FirstPassengerAboutSixSecondsAfterStartAndOneAtATime) {
    eng::SceneObject* points = world.createObject("Points");
    // The points lie at z = 0, 20, up to 220. From a player at the origin, those at 40 to 120 m
    // fall in the spawn range, and each has another point at least 80 m away.
    for (int i = 0; i < 12; ++i)
        world.createObject("P" + std::to_string(i), points)->setPosition({0, 0, 20.0f * i});
    spawner->waypointsParent = points;
    player->setPosition({0, 0, 0});
    const float first = runUntil(10.0f, [&] { return spawner->WaitingPassenger() != nullptr; });
    // No frame has run before this wait, so the clock time returned is also the time since the
    // start. A timeout returns -1 and fails here.
    EXPECT_NEAR(first, 6.0f, 0.1f);
    Passenger* p = spawner->WaitingPassenger();
    // Spawned 30..120 m from the player, the destination at least 80 m further.
    const float fromPlayer = Vec3::distance(p->object().position(), {0, 0, 0});
    EXPECT_GE(fromPlayer, 30.0f - 3.6f);
    EXPECT_LE(fromPlayer, 120.0f + 3.6f);
    EXPECT_GE(Vec3::distance(p->Destination(), p->object().position()), 80.0f - 3.6f);
    // Twenty more seconds with the first passenger still waiting must not bring a second one.
    run(20.0f);
    EXPECT_EQ(spawner->WaitingPassenger(), p);
    EXPECT_EQ(world.findObjectsOfType<Passenger>().size(), 1u);
}

}  // namespace
}  // namespace taxi::test

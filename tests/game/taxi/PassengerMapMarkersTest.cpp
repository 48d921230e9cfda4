// The taxi service on the minimap: the waiting passenger, then the destination of the ride, then
// nothing once the passenger is delivered or the ride is cancelled.
#include <gtest/gtest.h>

#include "TaxiSceneFixture.h"
#include "game/hud/Minimap.h"
#include "game/taxi/PassengerMapMarkers.h"

namespace taxi::test {
namespace {

using State = Passenger::State;
using eng::Vec3;

class TaxiMap : public TaxiScene {
protected:
    Minimap* map = nullptr;
    PassengerMapMarkers* markers = nullptr;

    void SetUp() override {
        TaxiScene::SetUp();
        map = world.createObject("Minimap")->addComponent<Minimap>();
        markers = spawner->object().addComponent<PassengerMapMarkers>();
        markers->spawner = spawner;
        eng::SceneObject* points = world.createObject("Points");
        for (int i = 0; i < 12; ++i)
            world.createObject("P" + std::to_string(i), points)->setPosition({0, 0, 20.0f * i});
        spawner->waypointsParent = points;
    }
    // A passenger waiting and then seated in a taxi beside them.
    Passenger* ride(eng::SceneObject*& taxi) {
        EXPECT_GT(runUntil(10.0f, [&] { return spawner->WaitingPassenger() != nullptr; }), 0.0f);
        Passenger* p = spawner->WaitingPassenger();
        run(0.1f);
        EXPECT_TRUE(map->hasMarker(&p->object()));
        EXPECT_EQ(markers->shownPassenger(), &p->object());
        EXPECT_EQ(markers->shownDestination(), nullptr);
        EXPECT_EQ(map->markerCount(), 1);
        taxi = makeCar("Taxi", p->object().position() + Vec3{3, 0.6f, 0});
        drive(taxi);
        EXPECT_GT(runUntil(2.0f, [&] { return p->currentState == State::InCar; }), 0.0f);
        run(0.1f);
        return p;
    }
};

TEST_F(TaxiMap, PassengerThenDestinationThenNothing) {
    struct Case {
        const char* ending;
        bool deliver;  // else the ride is cancelled
    } cases[] = {{"delivered", true}, {"cancelled", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        eng::SceneObject* taxi = nullptr;
        Passenger* p = ride(taxi);
        ASSERT_NE(p, nullptr);
        eng::SceneObject* destination = p->destinationMarker();
        ASSERT_NE(destination, nullptr);
        EXPECT_FALSE(map->hasMarker(&p->object()));
        EXPECT_TRUE(map->hasMarker(destination));
        EXPECT_EQ(map->markerCount(), 1);
        if (c.deliver) {
            taxi->setPosition(p->Destination() + Vec3{0, 0.6f, 0});
            drive(taxi);
            ASSERT_GT(runUntil(2.0f, [&] { return p->currentState == State::Delivered; }), 0.0f);
        } else {
            p->CancelRide();
        }
        run(0.1f);
        EXPECT_EQ(map->markerCount(), 0);
        EXPECT_EQ(markers->shownDestination(), nullptr);
        EXPECT_EQ(markers->shownPassenger(), nullptr);
        getOut();
        world.destroy(taxi);
        run(8.0f);  // the reward and the walk away; the next passenger may come
    }
}

}  // namespace
}  // namespace taxi::test

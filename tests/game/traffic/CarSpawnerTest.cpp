// CarSpawner: the ring of spawn distances, blocked points, the car limit and its recount, the
// heading of a spawned car, and removal beyond the ring.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "game/traffic/CarAI.h"
#include "game/traffic/CarSpawner.h"
#include "tests/support/FrameStepping.h"

namespace taxi::test {
namespace {

using eng::Vec3;

class CarSpawnerTest : public ::testing::Test {
protected:
    eng::World world;
    eng::SceneObject* player = nullptr;
    eng::SceneObject* points = nullptr;
    eng::SceneObject* tpl = nullptr;
    CarSpawner* spawner = nullptr;

    void SetUp() override {
        world.system<eng::PhysicsWorld>();
        player = world.createObject("Player");
        points = world.createObject("SpawnPoints");
        // A template without a driver: it stands where it is put.
        tpl = world.createObject("Parked Car");
        tpl->tag = "Car";
        tpl->addComponent<eng::BoxCollider>()->setSize({1.8f, 1.2f, 4.2f});
        tpl->markAsTemplate();
        eng::SceneObject* so = world.createObject("CarSpawner");
        spawner = so->addComponent<CarSpawner>();
        spawner->carTemplates = {tpl};
        spawner->waypointsParent = points;
        spawner->player = player;
        spawner->maxCars = 10;
    }
    eng::SceneObject* point(const Vec3& p, float yaw = 0.0f) {
        eng::SceneObject* o =
            world.createObject("CarWayPoint (" + std::to_string(points->childCount()) + ")", points);
        o->setPositionAndRotation(p, eng::Quat::euler(0, yaw, 0));
        return o;
    }
    eng::SceneObject* carAt(eng::SceneObject* pt) const {
        auto it = spawner->activeCars.find(pt->instanceId());
        return it == spawner->activeCars.end() ? nullptr : it->second.car.get();
    }
    void frames(float seconds) { testutil::runSeconds(world, seconds); }
};

TEST_F(CarSpawnerTest, RingBoundsAreInclusive) {
    eng::SceneObject* in150 = point({150, 0, 0});
    eng::SceneObject* in200 = point({0, 0, 200});
    eng::SceneObject* near = point({-149.9f, 0, 0});
    eng::SceneObject* far = point({0, 0, -200.1f});
    eng::SceneObject* mid = point({120, 0, 120});  // 169.7 m
    frames(0.5f);
    EXPECT_NE(carAt(in150), nullptr);
    EXPECT_NE(carAt(in200), nullptr);
    EXPECT_NE(carAt(mid), nullptr);
    EXPECT_EQ(carAt(near), nullptr);
    EXPECT_EQ(carAt(far), nullptr);
    EXPECT_EQ(spawner->carCount, 3);
}

TEST_F(CarSpawnerTest, CarTaggedColliderWithinSpawnRadiusBlocksAPoint) {
    eng::SceneObject* a = point({160, 0, 0});
    eng::SceneObject* b = point({0, 0, 160});
    eng::SceneObject* c = point({-160, 0, 0});
    // Any car 4 m from a blocks it, whoever owns it; a non-car box on b does not; a car 6 m from
    // c is outside the 5 m radius.
    eng::SceneObject* other = world.createObject("Someone's Car");
    other->tag = "Car";
    other->setPosition({164, 0, 0});
    other->addComponent<eng::BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
    eng::SceneObject* bin = world.createObject("Bin");
    bin->setPosition({0, 0, 160});
    bin->addComponent<eng::BoxCollider>();
    eng::SceneObject* farCar = world.createObject("Far Car");
    farCar->tag = "Car";
    farCar->setPosition({-166.5f, 0, 0});
    farCar->addComponent<eng::BoxCollider>()->setSize({1, 1, 1});
    frames(0.5f);
    EXPECT_EQ(carAt(a), nullptr);
    EXPECT_NE(carAt(b), nullptr);
    EXPECT_NE(carAt(c), nullptr);
}

TEST_F(CarSpawnerTest, HeadingFacesTheNextChildAndTheLastKeepsItsOwn) {
    eng::SceneObject* first = point({0, 0, 170}, 33.0f);
    point({10, 3, 180});  // higher up: the car still stands level
    eng::SceneObject* last = point({-170, 0, 0}, 77.0f);
    frames(0.5f);
    eng::SceneObject* c1 = carAt(first);
    eng::SceneObject* c3 = carAt(last);
    ASSERT_NE(c1, nullptr);
    ASSERT_NE(c3, nullptr);
    Vec3 e = c1->eulerAngles();
    EXPECT_NEAR(e.y, 45.0f, 0.01f);
    EXPECT_NEAR(std::fabs(std::remainder(e.x, 360.0f)), 0.0f, 0.01f);
    EXPECT_NEAR(std::fabs(std::remainder(e.z, 360.0f)), 0.0f, 0.01f);
    EXPECT_NEAR(c3->eulerAngles().y, 77.0f, 0.01f);
}

TEST_F(CarSpawnerTest, LimitHoldsUntilARemovalDropsAnEntry) {
    spawner->maxCars = 2;
    eng::SceneObject* p[4];
    for (int i = 0; i < 4; ++i) p[i] = point({160.0f + 10.0f * i, 0, 0});
    frames(0.5f);
    EXPECT_EQ(spawner->carCount, 2);
    EXPECT_NE(carAt(p[0]), nullptr);
    EXPECT_NE(carAt(p[1]), nullptr);
    EXPECT_EQ(carAt(p[2]), nullptr);
    // One car is destroyed elsewhere: the limit still holds until the removal pass has dropped its
    // entry and the next spawn check has recounted.
    world.destroy(carAt(p[0]));
    frames(0.5f);
    EXPECT_EQ(spawner->carCount, 2);
    EXPECT_EQ(carAt(p[2]), nullptr);
    // 1.0 s: the spawn check still counts 2, then the removal pass drops the dead entry.
    // 1.5 s: no spawn pass (the count says 2), and the recount gives 1.
    frames(0.5f);
    EXPECT_EQ(carAt(p[0]), nullptr);
    EXPECT_EQ(spawner->carCount, 1);
    // 2.0 s: the spawn pass fills the freed point.
    frames(0.5f);
    EXPECT_EQ(spawner->carCount, 2);
    EXPECT_NE(carAt(p[0]), nullptr);  // the freed point is the first usable one again
    EXPECT_EQ(carAt(p[2]), nullptr);
    EXPECT_LE(static_cast<int>(spawner->activeCars.size()), spawner->maxCars);
}

TEST_F(CarSpawnerTest, CarsBeyondTheRingAreRemovedWithTheirDriver) {
    // A template with a driver whose figure we can watch.
    eng::SceneObject* withDriver = world.createObject("Traffic Car");
    withDriver->tag = "Car";
    withDriver->addComponent<eng::BoxCollider>();
    withDriver->addComponent<CarAI>();
    withDriver->markAsTemplate();
    spawner->carTemplates = {withDriver};
    eng::SceneObject* pt = point({180, 0, 0});
    frames(0.5f);
    eng::SceneObject* car = carAt(pt);
    ASSERT_NE(car, nullptr);
    // The driver was thrown out (a theft) and stands elsewhere; it goes with the car.
    eng::SceneObject* figure = world.createObject("Thrown-out Driver");
    car->getComponent<CarAI>()->driver = figure;
    eng::Ref<eng::SceneObject> carRef(car), figureRef(figure);
    // The player walks away: 201 m.
    player->setPosition({-21, 0, 0});
    frames(1.0f);
    EXPECT_FALSE(carRef.alive());
    EXPECT_FALSE(figureRef.alive());
    EXPECT_EQ(spawner->activeCars.count(pt->instanceId()), 0u);
    // The point is free for the ring again once the player is back.
    player->setPosition({0, 0, 0});
    frames(0.5f);
    EXPECT_NE(carAt(pt), nullptr);
}

// The cars put out at the start belong to the spawner: they count toward maxCars and go when far.
TEST_F(CarSpawnerTest, InitialCarsAreTrackedCountedAndRemovedLikeTheOthers) {
    spawner->maxCars = 4;
    spawner->initialCars = 10;
    eng::SceneObject* tooNear = point({20, 0, 0});
    eng::SceneObject* a = point({40, 0, 0});
    eng::SceneObject* b = point({0, 0, 50});
    eng::SceneObject* crowded = point({0, 0, 60});  // 10 m from b
    eng::SceneObject* c = point({80, 0, 0});
    eng::SceneObject* d = point({120, 0, 0});
    eng::SceneObject* ring = point({170, 0, 0});
    world.frame(0.02f);
    for (eng::SceneObject* p : {a, b, c, d}) EXPECT_NE(carAt(p), nullptr) << p->name;
    for (eng::SceneObject* p : {tooNear, crowded, ring}) EXPECT_EQ(carAt(p), nullptr) << p->name;
    EXPECT_EQ(spawner->carCount, 4);
    std::vector<eng::Ref<eng::SceneObject>> cars;
    for (eng::SceneObject* p : {a, b, c, d}) cars.emplace_back(carAt(p));
    frames(2.0f);  // the limit holds: the ring gets nothing while the first cars are tracked
    EXPECT_EQ(carAt(ring), nullptr);
    EXPECT_EQ(spawner->activeCars.size(), 4u);
    player->setPosition({-400, 0, 0});
    frames(1.0f);
    for (auto& car : cars) EXPECT_FALSE(car.alive());
    EXPECT_TRUE(spawner->activeCars.empty());
}

TEST_F(CarSpawnerTest, ATrackedCarKeepsItsPointWhereverItGoes) {
    eng::SceneObject* pt = point({170, 0, 0});
    frames(0.5f);
    eng::SceneObject* car = carAt(pt);
    ASSERT_NE(car, nullptr);
    // The car drives off (or the player took it) but stays within 200 m: the point stays taken.
    car->setPosition({0, 0, 50});
    frames(2.0f);
    EXPECT_EQ(carAt(pt), car);
    EXPECT_EQ(spawner->carCount, 1);
}

TEST_F(CarSpawnerTest, WithoutAParentOrTemplatesNothingSpawns) {
    eng::LogCapture log;
    spawner->waypointsParent = nullptr;
    point({170, 0, 0});
    frames(1.0f);
    EXPECT_TRUE(spawner->activeCars.empty());
    EXPECT_TRUE(log.containsPrefix("CarSpawner: No waypoints parent"));
}

}  // namespace
}  // namespace taxi::test

// Fixed expected hashes of the default city layout, a scripted drive and a traffic run. Comparing
// two runs inside one process cannot catch drift between builds, compilers or machines; these can.
//
// The drive and the traffic run use a scene of their own (the city, the templates, the player,
// the player's car and the traffic, through their install functions) rather than "Gameplay", so a
// subsystem that joins the full scene later does not move them.
//
// When a change is meant to alter results (a driving rule, the city generator, the templates),
// regenerate deliberately: run `build/test/tests/game/world/test_game_world
// --gtest_filter='GoldenHash.*'`, check that the change explains the new values, and copy the
// "actual" hashes from the failure messages into the table below, in the same commit as the change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/StateHash.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/common/InstallContext.h"
#include "game/player/CameraSetup.h"
#include "game/player/CarDrivingSetup.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerSetup.h"
#include "game/traffic/CarSpawner.h"
#include "game/traffic/TrafficSetup.h"
#include "game/world/Services.h"
#include "game/world/Templates.h"
#include "game/world/WorldStateHash.h"
#include "game/world/city/CitySetup.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

using eng::SceneObject;
using eng::Vec3;

// The goldens. Regenerate only on purpose (see the top of this file).
constexpr uint64_t kCityLayoutHash = 0x404d7e205b370d58;
constexpr uint64_t kScriptedDriveHash = 0xef2730e8065ff2a4;
constexpr uint64_t kTrafficRunHash = 0x97a90ff04c8e4879;

std::string hex(uint64_t v) { return "0x" + eng::StateHash::toHex(v); }

// Every run prints its hash, so two builds (x86-64 and ARM64, scripts/test-arm64.sh) can be put
// side by side even when both match the table.
void report(const char* name, uint64_t h) { std::printf("golden-hash %s %s\n", name, hex(h).c_str()); }

void addRect(eng::StateHash& h, const CityRect& r) {
    h.add(r.minX);
    h.add(r.minZ);
    h.add(r.maxX);
    h.add(r.maxZ);
}

uint64_t layoutHash(const CityLayout& c) {
    eng::StateHash h;
    addRect(h, c.bounds);
    for (float x : c.streetX) h.add(x);
    for (float z : c.streetZ) h.add(z);
    for (const CityJunction& j : c.junctions) {
        h.add(j.center);
        addRect(h, j.area);
        h.add(j.streets);
    }
    for (const CityStreet& s : c.streets) {
        h.add(s.from);
        h.add(s.to);
        addRect(h, s.carriageway);
        h.add(s.alongX);
        h.add(s.loopTraversals);
    }
    for (const CityBlock& b : c.blocks) {
        addRect(h, b.outer);
        addRect(h, b.inner);
        h.add(static_cast<int32_t>(b.kind));
    }
    for (const CityBuilding& b : c.buildings) {
        addRect(h, b.footprint);
        h.add(b.height);
        h.add(b.color);
        h.add(b.block);
        h.add(static_cast<int32_t>(b.use));
    }
    for (const CityRect& r : c.boundaryWalls) addRect(h, r);
    for (const StreetFurniture& f : c.furniture) {
        h.add(static_cast<int32_t>(f.kind));
        h.add(f.position);
        h.add(f.yaw);
    }
    for (const RoadWaypoint& w : c.roadWaypoints) {
        h.add(w.position);
        h.add(w.yaw);
        h.add(w.junction);
    }
    for (const Vec3& p : c.pedestrianWaypoints) h.add(p);
    for (const CityRect& r : c.carriageways) addRect(h, r);
    for (const CityRect& r : c.walkables) addRect(h, r);
    h.add(c.garage.building);
    h.add(c.garage.doorCenter);
    h.add(c.garage.doorSize);
    h.add(c.garage.doorYaw);
    h.add(c.garage.safeZoneCenter);
    h.add(c.garage.safeZoneSize);
    for (const SpawnPoint& s : {c.policeStationSpawn, c.playerCarSpawn, c.playerFootSpawn}) {
        h.add(s.position);
        h.add(s.yaw);
    }
    return h.value();
}

// The city with the player, the player's car and the traffic, and nothing else.
void buildGoldenCity(eng::Scene& s) {
    ensurePersistentServices(s);
    InstallContext ctx(s);
    CityBuilder::Options city;
    city.bakeNavigation = false;  // nothing here walks
    addCity(ctx, CityLayout::Generate(CityLayout::kDefaultSeed), city);
    addTemplates(ctx);
    addCarDriving(ctx);
    addMainCamera(ctx, CityBuilder::skyColor());
    addPlayer(ctx);
    addCameraRig(ctx);
    addPlayerCar(ctx);
    addTraffic(ctx, TrafficOptions{});
}

struct GoldenCity {
    testutil::HeadlessWorld g{99};
    GoldenCity() {
        eng::World::registerScene("GoldenCity", buildGoldenCity);
        EXPECT_TRUE(g->loadScene("GoldenCity"));
    }
};

TEST(GoldenHash, DefaultCityLayout) {
    const uint64_t h = layoutHash(CityLayout::Generate(CityLayout::kDefaultSeed));
    report("CityLayout", h);
    EXPECT_EQ(h, kCityLayoutHash) << "actual " << hex(h);
}

// Walk to the car, get in, drive off with a turn, brake, drive on: 1,500 frames.
TEST(GoldenHash, ScriptedDrive) {
    GoldenCity c;
    testutil::HeadlessWorld& g = c.g;
    g.frames(5);
    SceneObject* player = g->findWithTag("Player");
    SceneObject* car = g->find("Pride");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(car, nullptr);
    const Vec3 start = car->position();
    player->setPosition(car->find("EnterPosition")->position());
    g.frames(2);
    g.input().tapKey(eng::Key::F);
    g.frames(5);
    ASSERT_TRUE(player->getComponent<EnterCar>()->driving);
    g.input().setAxis("Vertical", 1.0f);
    for (int f = 12; f < 1500; ++f) {
        if (f == 200) g.input().setAxis("Horizontal", 0.4f);
        if (f == 260) g.input().setAxis("Horizontal", 0.0f);
        if (f == 500) g.input().pressKey(eng::Key::Space);
        if (f == 560) g.input().releaseKey(eng::Key::Space);
        g.frames(1);
    }
    EXPECT_GT(Vec3::distance(car->position(), start), 30.0f);
    const uint64_t h = worldStateHash(g.world());
    report("ScriptedDrive", h);
    EXPECT_EQ(h, kScriptedDriveHash) << "actual " << hex(h);
}

// The traffic round the standing player for 60 s.
TEST(GoldenHash, TrafficRun) {
    GoldenCity c;
    testutil::HeadlessWorld& g = c.g;
    g.seconds(60.0f);
    CarSpawner* spawner = g->findObjectOfType<CarSpawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_GT(spawner->carCount, 10);
    const uint64_t h = worldStateHash(g.world());
    report("TrafficRun", h);
    EXPECT_EQ(h, kTrafficRunHash) << "actual " << hex(h);
}

}  // namespace
}  // namespace taxi

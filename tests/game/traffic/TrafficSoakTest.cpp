// Headless traffic soaks on the test loop: many cars for simulated minutes at a fixed frame time,
// with bounds on progress, unsticking, leaving the road and the spawner's count and ring rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "tests/game/traffic/TrafficSoak.h"
#include "tests/game/traffic/TrafficTestTrack.h"

namespace taxi::test {
namespace {

using eng::Vec3;

// Simulated minutes of the soaks; TAXI_SOAK_SECONDS overrides (the Release benchmark runs longer).
float soakSeconds(float fallback) {
    if (const char* s = std::getenv("TAXI_SOAK_SECONDS")) return static_cast<float>(std::atof(s));
    return fallback;
}

// A point moving along the loop at speed m/s (a ghost player: no collider, no player component).
Vec3 alongLoop(const TrafficTrack& t, float metres) {
    float total = 0.0f;
    const size_t n = t.points.size();
    for (size_t i = 0; i < n; ++i) total += Vec3::distance(t.points[i], t.points[(i + 1) % n]);
    float s = std::fmod(metres, total);
    for (size_t i = 0; i < n; ++i) {
        Vec3 a = t.points[i], b = t.points[(i + 1) % n];
        float l = Vec3::distance(a, b);
        if (s <= l) return Vec3::lerp(a, b, l > 0 ? s / l : 0.0f);
        s -= l;
    }
    return t.points[0];
}

class TrafficSoakTest : public ::testing::Test {
protected:
    eng::World world;
    void SetUp() override {
        world.random().setSeed(1404);
        world.system<eng::PhysicsWorld>();
        makeGround(world, 1400.0f);
        eng::log::setConsoleLevel(eng::LogLevel::Warning);
    }
    void TearDown() override { eng::log::setConsoleLevel(eng::LogLevel::Info); }
};

TEST_F(TrafficSoakTest, ThirtyCarsOnTheLoop) {
    TrafficTrack track = makeRectLoop(world, 250.0f, 150.0f);
    eng::SceneObject* tpl = makeTrafficCarTemplate(world);
    placeCarsOnLoop(world, *tpl, track, 30);
    TrafficSoak soak(world, [&](const Vec3& p) { return track.distanceToRoad(p); });
    SoakStats s = soak.run(soakSeconds(120.0f));
    s.print("loop soak, 30 cars");
    EXPECT_EQ(s.carsSeen, 30);
    EXPECT_GE(s.progressShare(), 0.9f);
    EXPECT_EQ(s.carsFarOffAtEnd, 0);
    EXPECT_LT(s.worstOffRoad, 10.0f);
    // Free-flowing traffic on an open loop rarely needs rescuing.
    EXPECT_LE(s.teleports, 30);
}

TEST_F(TrafficSoakTest, SpawnerKeepsItsRingAndCount) {
    TrafficTrack track = makeRectLoop(world, 250.0f, 150.0f);
    eng::SceneObject* tpl = makeTrafficCarTemplate(world);
    eng::SceneObject* player = world.createObject("Player");
    player->setPosition(track.points[0]);
    eng::SceneObject* so = world.createObject("CarSpawner");
    auto* sp = so->addComponent<CarSpawner>();
    sp->carTemplates = {tpl};
    sp->waypointsParent = track.root;
    sp->player = player;
    sp->maxCars = 30;
    TrafficSoak soak(world, [&](const Vec3& p) { return track.distanceToRoad(p); });
    soak.spawner = sp;
    // The player travels round the loop at 8 m/s, so cars keep spawning ahead and falling behind.
    soak.beforeFrame = [&](float t) { player->setPosition(alongLoop(track, 8.0f * t)); };
    SoakStats s = soak.run(soakSeconds(120.0f));
    s.print("spawner soak, maxCars 30");
    EXPECT_GT(s.spawns, 30);
    EXPECT_LE(s.maxCarCount, 30);
    EXPECT_EQ(s.countViolations, 0);
    EXPECT_EQ(s.ringViolations, 0);
    EXPECT_EQ(s.removalViolations, 0);
    EXPECT_GE(s.progressShare(), 0.85f);
    EXPECT_EQ(s.carsFarOffAtEnd, 0);
}

}  // namespace
}  // namespace taxi::test

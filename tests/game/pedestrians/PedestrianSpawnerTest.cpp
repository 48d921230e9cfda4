// The two spawners: waypoint collection, the first bursts, the spawn ring, pooling, and the walker
// spawner replacing the reactive one.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/pedestrians/CityWalkerSpawner.h"
#include "game/pedestrians/PedestrianSetup.h"
#include "game/pedestrians/PedestrianSpawner.h"
#include "tests/game/pedestrians/PedestrianScene.h"

namespace taxi::test {
namespace {

using eng::Vec3;

class Spawners : public PedestrianScene {
protected:
    PedestrianSpawner* reactive(int max = 20) {
        return addPedestrians(world().activeScene(), {pedestrianTemplate()}, player, nullptr, max);
    }
    CityWalkerSpawner* walkers(int max = 15) {
        return addCityWalkers(world().activeScene(), {walkerTemplate()}, player, max);
    }
    void ring(int n, float radius) {
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
            waypoint(player->position() + Vec3{std::sin(a) * radius, 0, std::cos(a) * radius});
        }
    }
};

TEST_F(Spawners, TwoTaggedWaypointsAreTooFewAndEveryNamedObjectCountsThree) {
    struct Case {
        int tagged;
        int found;
    };
    const Case cases[] = {{2, 4}, {3, 3}};  // plus two untagged objects named "PedWayPoint"
    for (const Case& c : cases) {
        reset();
        for (int i = 0; i < c.tagged; ++i) waypoint({-20, 0, 10.0f + 3.0f * static_cast<float>(i)});
        waypoint({-10, 0, 10}, false);
        waypoint({-10, 0, 14}, false);
        eng::LogCapture log;
        PedestrianSpawner* s = reactive();
        world().frame(0.02f);
        EXPECT_EQ(s->waypointCount(), c.found);
        EXPECT_TRUE(log.contains("PedestrianSpawner: " + std::to_string(c.found) + " PedWayPoints found"));
    }
}

TEST_F(Spawners, TheFirstBurstsAreCappedAtEightPedestriansAndSixWalkers) {
    struct Case {
        bool walkerKind;
        int max;
        int burst;
    };
    const Case cases[] = {{false, 5, 5}, {false, 20, 8}, {true, 4, 4}, {true, 15, 6}};
    for (const Case& c : cases) {
        reset();
        bake();
        ring(6, 25.0f);
        // Without a player the periodic tick does nothing, so only the burst spawns.
        world().destroyImmediate(player);
        player = nullptr;
        int count = 0;
        if (c.walkerKind) {
            CityWalkerSpawner* s = walkers(c.max);
            run(0.9f);
            EXPECT_EQ(s->ActiveCount(), 0);
            run(3.0f);
            count = s->ActiveCount();
        } else {
            PedestrianSpawner* s = reactive(c.max);
            run(0.9f);
            EXPECT_EQ(s->ActiveCount(), 0);
            run(3.0f);
            count = s->ActiveCount();
            EXPECT_NE(world().find("CityPed_0"), nullptr);
        }
        EXPECT_EQ(count, c.burst) << (c.walkerKind ? "walkers " : "pedestrians ") << c.max;
    }
}

TEST_F(Spawners, NothingSpawnsTooCloseButWaypointsBeyondTheRadiusStillServe) {
    struct Case {
        float radius;
        bool spawns;
    };
    // minSpawnDist 20, spawnRadius 200: waypoints all at 12 m give nothing; all at 260 m still serve.
    const Case cases[] = {{12.0f, false}, {26.0f, true}};
    for (const Case& c : cases) {
        reset();
        bake();
        ring(5, c.radius);
        PedestrianSpawner* s = reactive(3);
        s->spawnRadius = 24.0f;  // so the second case lies beyond it but inside the ground
        run(3.0f);
        EXPECT_EQ(s->ActiveCount() > 0, c.spawns) << c.radius;
    }
}

TEST_F(Spawners, ADeadPedestrianKeepsItsPlaceUntilItIsRemoved) {
    bake();
    ring(5, 25.0f);
    PedestrianSpawner* s = reactive(1);
    s->spawnInterval = 0.5f;
    run(0.1f);  // the first tick falls on the first frame
    ASSERT_EQ(s->ActiveCount(), 1);
    world().find("CityPed_0")->getComponent<Pedestrians>()->TakeDamage(10);
    run(2.0f);  // the burst of one ignores the cap
    EXPECT_EQ(s->ActiveCount(), 2);
    run(7.8f);  // 9.9 s after death: still counted, so nothing new
    EXPECT_EQ(s->ActiveCount(), 2);
    run(0.8f);  // removed, and the next tick frees the place
    ASSERT_EQ(s->ActiveCount(), 1);
    EXPECT_FALSE(s->active().front()->getComponent<Pedestrians>()->dead);
}

TEST_F(Spawners, TheWalkerSpawnerSwitchesTheReactiveOneOffAndClearsItsPedestrians) {
    bake();
    ring(8, 25.0f);
    PedestrianSpawner* r = reactive();
    run(3.0f);
    ASSERT_GT(r->ActiveCount(), 0);
    eng::SceneObject* stranger = world().instantiate(*pedestrianTemplate("Bystander"));
    stranger->name = "Bystander";
    walkers();
    run(5.0f);
    EXPECT_FALSE(r->enabled());
    for (Pedestrians* p : world().findObjectsOfType<Pedestrians>())
        EXPECT_FALSE(p->object().name.starts_with("CityPed")) << p->object().name;
    EXPECT_NE(world().find("Bystander"), nullptr);  // only the spawner's own pedestrians go
    EXPECT_GT(CityWalkerSpawner::Instance->ActiveCount(), 0);
}

TEST_F(Spawners, WalkersBehindOrFarFromThePlayerArePooledAndReusedFresh) {
    bake();
    player->setPosition({0, 0, 0});  // faces +z
    ring(6, 20.0f);
    CityWalkerSpawner* s = walkers(0);
    run(0.1f);
    for (int i = 0; i < 3; ++i) s->SpawnOrActivate();
    ASSERT_EQ(s->ActiveCount(), 3);
    std::vector<eng::SceneObject*> w;
    for (const auto& r : s->active()) w.push_back(r.get());
    // minSpawnDist 15: pooled behind beyond 30 m, and anywhere beyond 220 m.
    const Vec3 at[] = {{0, 0, -31}, {0, 0, -29}, {0, 0, 221}};
    const bool pooled[] = {true, false, true};
    for (int i = 0; i < 3; ++i) w[static_cast<size_t>(i)]->setPosition(at[i]);
    s->DeactivateFar();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w[static_cast<size_t>(i)]->activeSelf(), !pooled[i]) << i;
    EXPECT_EQ(s->ActiveCount(), 1);
    EXPECT_EQ(s->PooledCount(), 2);

    s->SpawnOrActivate();
    EXPECT_EQ(s->PooledCount(), 1);
    eng::SceneObject* reused = s->active().back().get();
    EXPECT_TRUE(reused == w[0] || reused == w[2]);
    auto* cw = reused->getComponent<CityWalker>();
    EXPECT_TRUE(cw->alive());
    EXPECT_EQ(cw->failedCount(), 0);
    EXPECT_GT(Vec3::distance(reused->position(), Vec3{}), 15.0f);
    run(0.5f);
    EXPECT_TRUE(cw->isMoving());
}

}  // namespace
}  // namespace taxi::test

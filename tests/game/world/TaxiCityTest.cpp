// The taxi service in the real city: where passengers wait and want to go (500 draws on the
// generated city) and the first passenger of a fresh game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/nav/NavMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/taxi/PassengerSpawner.h"
#include "game/world/GameScenes.h"
#include "game/world/city/CityLayout.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

using eng::Vec3;

// Horizontal distance from p to the lane centre line of the loop.
float distanceToLoop(const CityLayout& city, const Vec3& p) {
    float best = 1e9f;
    const auto& w = city.roadWaypoints;
    for (size_t i = 0; i < w.size(); ++i) {
        Vec3 a = w[i].position, b = w[(i + 1) % w.size()].position;
        a.y = b.y = 0;
        const Vec3 q{p.x, 0, p.z};
        const Vec3 ab = b - a;
        const float len2 = ab.sqrLength();
        const float t = len2 > 0 ? std::clamp(Vec3::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, Vec3::distance(q, a + ab * t));
    }
    return best;
}

TEST(TaxiCity, PassengersWaitAndAlightOnThePavementBesideTheLoop) {
    testutil::HeadlessWorld g(11);
    eng::World& world = g.world();
    registerGameScenes();
    ASSERT_TRUE(world.loadScene("Gameplay"));
    g.frames(1);
    PassengerSpawner* sp = PassengerSpawner::Instance.get();
    ASSERT_NE(sp, nullptr);
    ASSERT_GT(sp->waypoints().size(), 50u);
    const CityLayout city = CityLayout::Generate(citySeed());
    eng::NavMesh& nav = world.system<eng::NavMesh>();
    const eng::NavAreaMask walkable = eng::NavMesh::areaMaskFromName("Walkable");

    auto expectKerbside = [&](const Vec3& p, float reach, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(city.onWalkable(p)) << p.x << ", " << p.z;
        EXPECT_FALSE(city.onCarriageway(p, 0.3f)) << p.x << ", " << p.z;
        EXPECT_LT(city.buildingAt(p, 0.5f), 0) << p.x << ", " << p.z;
        eng::NavHit hit;
        EXPECT_TRUE(nav.samplePosition(p, hit, 0.6f, walkable)) << p.x << ", " << p.z;
        // A car in its lane comes within the boarding or the arrival range.
        EXPECT_LE(distanceToLoop(city, p), reach) << p.x << ", " << p.z;
    };
    const auto& points = sp->waypoints();
    int draws = 0;
    for (int i = 0; draws < 500 && i < 5000; ++i) {
        const Vec3 around =
            points[static_cast<size_t>(world.random().range(0, static_cast<int>(points.size())))]->position();
        eng::SceneObject* spawn = sp->GetRandomWaypoint(around, sp->minSpawnDistance, sp->maxSpawnDistance);
        if (!spawn) continue;
        eng::SceneObject* dest = sp->GetRandomWaypoint(spawn->position(), sp->minDestinationDistance, 1e9f);
        if (!dest) continue;
        ++draws;
        expectKerbside(sp->PlacementBeside(*spawn), 7.5f, "waiting");
        expectKerbside(sp->SnapToGround(dest->position()), 4.5f, "destination");
        if (HasFailure()) break;
    }
    EXPECT_EQ(draws, 500);
}

}  // namespace
}  // namespace taxi

// The generated city: the road loop, its spacing and lanes, the police graph over it, buildings,
// furniture, pedestrian waypoints, the garage and the spawn points, for several seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>

#include "engine/core/MathUtil.h"
#include "game/road/RoadGraph.h"
#include "game/world/city/CityLayout.h"
#include "game/world/city/WalkerBarriers.h"

namespace taxi {
namespace {

using eng::Vec3;

class CityLayoutSeeds : public ::testing::TestWithParam<uint64_t> {
protected:
    static const CityLayout& city(uint64_t seed) {
        static std::map<uint64_t, CityLayout> cache;
        auto it = cache.find(seed);
        if (it == cache.end()) it = cache.emplace(seed, CityLayout::Generate(seed)).first;
        return it->second;
    }
    const CityLayout& c() const { return city(GetParam()); }
};

float turnAt(const CityLayout& c, int i) {
    const int n = static_cast<int>(c.roadWaypoints.size());
    Vec3 a = c.roadWaypoints[(i + n - 1) % n].position, b = c.roadWaypoints[i].position,
         d = c.roadWaypoints[(i + 1) % n].position;
    return eng::angleBetween(b - a, d - b);
}

TEST_P(CityLayoutSeeds, RoadLoopIsClosedOrderedAndEvenlySpaced) {
    const auto& w = c().roadWaypoints;
    const int n = static_cast<int>(w.size());
    // 24 streets of about 120 m at 8-12 m, and a waypoint in each junction passed.
    ASSERT_GE(n, 250);
    ASSERT_LE(n, 600);
    int straightPairs = 0;
    for (int i = 0; i < n; ++i) {
        const RoadWaypoint& a = w[i];
        const RoadWaypoint& b = w[(i + 1) % n];  // the last leads back to the first
        float d = (b.position - a.position).length();
        ASSERT_GT(d, 3.0f) << "waypoint " << i;
        ASSERT_LE(d, 12.0f) << "waypoint " << i;
        // Corners aside (turns inside junctions), consecutive waypoints are 8-12 m apart.
        if (turnAt(c(), i) < 1.0f && turnAt(c(), (i + 1) % n) < 1.0f) {
            EXPECT_GE(d, 8.0f - 1e-3f) << "waypoint " << i;
            ++straightPairs;
        }
        // Each faces the next: the traffic spawner turns its cars by it.
        Vec3 f{std::sin(a.yaw * eng::kDeg2Rad), 0, std::cos(a.yaw * eng::kDeg2Rad)};
        EXPECT_LT(eng::angleBetween(f, b.position - a.position), 0.1f) << "waypoint " << i;
        // The driver would skip a U-turn: none in the loop.
        EXPECT_LT(turnAt(c(), i), 100.0f) << "waypoint " << i;
    }
    EXPECT_GT(straightPairs, n * 2 / 3);
    // No waypoint is visited twice.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            ASSERT_GT((w[i].position - w[j].position).length(), 1.0f) << i << " and " << j;
}

TEST_P(CityLayoutSeeds, RoadWaypointsDriveTheRightHandLaneOfCarriageways) {
    const CityLayout& city = c();
    const int n = static_cast<int>(city.roadWaypoints.size());
    int checked = 0;
    for (int i = 0; i < n; ++i) {
        const RoadWaypoint& a = city.roadWaypoints[i];
        ASSERT_TRUE(city.onCarriageway(a.position)) << "waypoint " << i;
        EXPECT_EQ(city.buildingAt(a.position, 2.0f), -1) << "waypoint " << i;
        EXPECT_EQ(a.position.y, 0.0f);
        if (a.junction) continue;
        // On a street: the centre line lies laneOffset to the left of the direction of travel.
        // Direction of travel along the street (the last one before a junction looks back).
        const RoadWaypoint& next = city.roadWaypoints[(i + 1) % n];
        Vec3 dir = next.junction ? a.position - city.roadWaypoints[(i + n - 1) % n].position
                                 : next.position - a.position;
        Vec3 right = Vec3::cross(Vec3::up(), dir).normalized();
        for (const CityStreet& s : city.streets) {
            if (!s.carriageway.contains(a.position)) continue;
            Vec3 centre = s.carriageway.center();
            float side = s.alongX ? (a.position.z - centre.z) * right.z : (a.position.x - centre.x) * right.x;
            EXPECT_NEAR(side, city.laneOffset, 1e-3f) << "waypoint " << i;
            EXPECT_GT(s.loopTraversals, 0);
            ++checked;
        }
    }
    EXPECT_GT(checked, n / 2);
}

TEST_P(CityLayoutSeeds, LoopDrivesMostStreetsOnce) {
    int on = 0;
    for (const CityStreet& s : c().streets) {
        EXPECT_LE(s.loopTraversals, 1);
        on += s.loopTraversals;
    }
    // A loop that passes no junction twice drives at most 24 of the 40 streets of the 5 x 5 grid
    // (the grid is bipartite with 25 junctions); the city takes one of the longest.
    EXPECT_EQ(on, 24);
}

float distanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    Vec3 ab = b - a;
    float t = ab.sqrLength() > 0 ? eng::clamp01(Vec3::dot(p - a, ab) / ab.sqrLength()) : 0.0f;
    return (a + ab * t - p).length();
}

bool segmentsCross(const Vec3& a, const Vec3& b, const Vec3& p, const Vec3& q) {
    auto side = [](const Vec3& o, const Vec3& u, const Vec3& v) {
        return (u.x - o.x) * (v.z - o.z) - (u.z - o.z) * (v.x - o.x);
    };
    float d1 = side(p, q, a), d2 = side(p, q, b), d3 = side(a, b, p), d4 = side(a, b, q);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

// Drivers have no junction priority, so the loop must never cross its own path: every junction is
// passed at most once and no two legs of the loop intersect. The player's car waits out of the
// traffic's way.
TEST_P(CityLayoutSeeds, LoopNeverCrossesItselfAndLeavesThePlayersLaneFree) {
    const CityLayout& city = c();
    const auto& w = city.roadWaypoints;
    const int n = static_cast<int>(w.size());
    std::vector<int> passes(city.junctions.size(), 0);
    for (const RoadWaypoint& p : w)
        if (p.junction)
            for (size_t j = 0; j < city.junctions.size(); ++j)
                passes[j] += city.junctions[j].area.contains(p.position);
    int passed = 0;
    for (size_t j = 0; j < passes.size(); ++j) {
        EXPECT_LE(passes[j], 1) << "junction " << j;
        passed += passes[j];
    }
    EXPECT_EQ(passed, 24);
    for (int i = 0; i < n; ++i)
        for (int k = i + 2; k < n; ++k) {
            if (i == 0 && k == n - 1) continue;  // neighbours across the loop's end
            ASSERT_FALSE(
                segmentsCross(w[i].position, w[(i + 1) % n].position, w[k].position, w[(k + 1) % n].position))
                << "legs " << i << " and " << k;
        }
    // No leg of the loop passes the parked player car within the reach of a traffic car's side
    // sensors (about 4.4 m from its lane) and half a car's width.
    const Vec3 car = city.playerCarSpawn.position;
    for (int i = 0; i < n; ++i)
        EXPECT_GT(distanceToSegment(car, w[i].position, w[(i + 1) % n].position), 6.0f) << "leg " << i;
}

// Samples of the segment a-b, ends excluded.
template <class F>
bool anySample(const Vec3& a, const Vec3& b, F&& f) {
    for (int k = 1; k < 40; ++k)
        if (f(Vec3::lerp(a, b, static_cast<float>(k) / 40.0f))) return true;
    return false;
}

TEST_P(CityLayoutSeeds, PoliceGraphIsConnectedAndNeverLinksAcrossABlock) {
    const CityLayout& city = c();
    std::vector<Vec3> pos;
    for (const auto& w : city.roadWaypoints) pos.push_back(w.position);
    GraphSettings s;  // the police car's defaults
    RoadGraph withWalls, open;
    withWalls.Build(pos, {}, s, [&](const Vec3& a, const Vec3& b) { return !city.segmentBlocked(a, b); });
    open.Build(pos, {}, s, {});

    // Connected: every node reached from node 0.
    std::vector<bool> seen(pos.size(), false);
    std::queue<int> q;
    q.push(0);
    seen[0] = true;
    while (!q.empty()) {
        int v = q.front();
        q.pop();
        for (int m : withWalls.neighbours(v))
            if (!seen[m]) {
                seen[m] = true;
                q.push(m);
            }
    }
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_TRUE(seen[i]) << "unreached node " << i;

    // No two waypoints within reach of a link have a building between them, so the graph does
    // not depend on the line test at all, and no link cuts through a block (a park included).
    EXPECT_EQ(withWalls.lists(), open.lists());
    for (int i = 0; i < open.size(); ++i)
        for (int j : open.neighbours(i)) {
            if (j < i) continue;
            bool crosses = anySample(pos[i], pos[j], [&](const Vec3& p) {
                for (const CityBlock& b : city.blocks)
                    if (b.inner.contains(p, -0.01f)) return true;
                return false;
            });
            EXPECT_FALSE(crosses) << "link " << i << "-" << j;
        }
}

// A traffic car's side sensors (the rays 18 and 30 degrees off its nose) reach about 4.4 m from
// its lane within the distance at which it starts to brake: street furniture and buildings stay
// out of that band along the whole loop, corners included.
TEST_P(CityLayoutSeeds, NothingSolidStandsWithinTheTrafficsSensorBand) {
    const CityLayout& city = c();
    const auto& w = city.roadWaypoints;
    const int n = static_cast<int>(w.size());
    auto loopDistance = [&](const Vec3& p) {
        float best = 1e30f;
        for (int i = 0; i < n; ++i)
            best = std::min(best, distanceToSegment({p.x, 0, p.z}, w[i].position, w[(i + 1) % n].position));
        return best;
    };
    for (const StreetFurniture& f : city.furniture)
        EXPECT_GE(loopDistance(f.position), 4.6f)
            << "furniture " << static_cast<int>(f.kind) << " at " << f.position.x << "," << f.position.z;
    for (size_t b = 0; b < city.buildings.size(); ++b) {
        const CityRect& r = city.buildings[b].footprint;
        for (int i = 0; i < n; ++i)
            for (float t : {0.0f, 0.25f, 0.5f, 0.75f}) {
                Vec3 p = Vec3::lerp(w[i].position, w[(i + 1) % n].position, t);
                float dx = std::max({r.minX - p.x, 0.0f, p.x - r.maxX}),
                      dz = std::max({r.minZ - p.z, 0.0f, p.z - r.maxZ});
                ASSERT_GE(std::sqrt(dx * dx + dz * dz), 5.5f) << "building " << b << ", leg " << i;
            }
    }
}

TEST_P(CityLayoutSeeds, BuildingsStandOnLotsAwayFromStreetsAndEachOther) {
    const CityLayout& city = c();
    ASSERT_GT(city.buildings.size(), 150u);
    float lo = 1e9f, hi = 0;
    for (size_t i = 0; i < city.buildings.size(); ++i) {
        const CityBuilding& b = city.buildings[i];
        const CityRect& f = b.footprint;
        ASSERT_GT(f.width(), 4.0f);
        ASSERT_GT(f.depth(), 4.0f);
        lo = std::min(lo, b.height);
        hi = std::max(hi, b.height);
        for (const CityRect& r : city.carriageways) EXPECT_FALSE(f.overlaps(r)) << "building " << i;
        for (const CityRect& r : city.walkables) EXPECT_FALSE(f.overlaps(r)) << "building " << i;
        for (size_t j = i + 1; j < city.buildings.size(); ++j)
            EXPECT_FALSE(f.overlaps(city.buildings[j].footprint)) << i << " and " << j;
        EXPECT_TRUE(city.bounds.contains(f.minX, f.minZ) && city.bounds.contains(f.maxX, f.maxZ));
    }
    EXPECT_LT(lo, 12.0f);
    EXPECT_GT(hi, 30.0f);
    int parks = 0, squares = 0;
    for (const CityBlock& b : city.blocks) {
        parks += b.kind == CityBlock::Kind::Park;
        squares += b.kind == CityBlock::Kind::Square;
    }
    EXPECT_EQ(parks, 1);
    EXPECT_EQ(squares, 1);
}

TEST_P(CityLayoutSeeds, PedestrianWaypointsAndFurnitureSitOnPavementsClearOfEachOther) {
    const CityLayout& city = c();
    ASSERT_GT(city.pedestrianWaypoints.size(), 100u);
    for (size_t i = 0; i < city.pedestrianWaypoints.size(); ++i) {
        const Vec3& p = city.pedestrianWaypoints[i];
        EXPECT_TRUE(city.onWalkable(p)) << "ped waypoint " << i;
        EXPECT_FALSE(city.onCarriageway(p)) << "ped waypoint " << i;
        EXPECT_EQ(city.buildingAt(p, 0.5f), -1) << "ped waypoint " << i;
        for (const StreetFurniture& f : city.furniture)
            EXPECT_GE((f.position - p).length(), 1.0f) << "ped waypoint " << i;
    }
    int lamps = 0, trees = 0, benches = 0;
    for (const StreetFurniture& f : city.furniture) {
        EXPECT_TRUE(city.onWalkable(f.position)) << f.position.x << "," << f.position.z;
        EXPECT_FALSE(city.onCarriageway(f.position, 0.2f)) << f.position.x << "," << f.position.z;
        EXPECT_EQ(city.buildingAt(f.position, 0.3f), -1);
        lamps += f.kind == StreetFurniture::Kind::Lamp;
        trees += f.kind == StreetFurniture::Kind::Tree;
        benches += f.kind == StreetFurniture::Kind::Bench;
    }
    EXPECT_GT(lamps, 50);
    EXPECT_GT(trees, 50);
    EXPECT_GT(benches, 10);
}

TEST_P(CityLayoutSeeds, GarageStationAndSpawns) {
    const CityLayout& city = c();
    ASSERT_GE(city.garage.building, 0);
    const CityBuilding& g = city.buildings[city.garage.building];
    EXPECT_EQ(g.use, CityBuilding::Use::Garage);
    // The door sits in the facade and opens onto the street: straight out of it lies a lane.
    Vec3 out{std::sin(city.garage.doorYaw * eng::kDeg2Rad), 0, std::cos(city.garage.doorYaw * eng::kDeg2Rad)};
    Vec3 door = city.garage.doorCenter;
    EXPECT_TRUE(g.footprint.contains(door, 0.01f));
    EXPECT_FALSE(g.footprint.contains(door + out * 0.5f));
    EXPECT_TRUE(g.footprint.contains(door - out * 0.5f));
    EXPECT_TRUE(city.onWalkable(door + out * 2.0f));
    EXPECT_TRUE(city.onCarriageway(door + out * (city.pavementWidth + 3.0f)));
    // The safe zone lies inside the garage, reachable through the door.
    Vec3 zc = city.garage.safeZoneCenter, zs = city.garage.safeZoneSize;
    EXPECT_TRUE(g.footprint.contains(zc + Vec3{zs.x / 2, 0, zs.z / 2}));
    EXPECT_TRUE(g.footprint.contains(zc - Vec3{zs.x / 2, 0, zs.z / 2}));
    EXPECT_GT(zs.y, 2.0f);
    EXPECT_GE(city.garage.doorSize.y, 4.0f);

    int stations = 0;
    for (const CityBuilding& b : city.buildings) stations += b.use == CityBuilding::Use::PoliceStation;
    EXPECT_EQ(stations, 1);
    EXPECT_TRUE(city.onWalkable(city.policeStationSpawn.position));
    EXPECT_EQ(city.buildingAt(city.policeStationSpawn.position, 0.5f), -1);
    EXPECT_TRUE(city.onCarriageway(city.playerCarSpawn.position));
    EXPECT_TRUE(city.onWalkable(city.playerFootSpawn.position));
    EXPECT_EQ(city.buildingAt(city.playerFootSpawn.position, 0.5f), -1);
}

// A walker (a 0.35 m capsule) let loose at every pedestrian waypoint and flooded over a 0.25 m grid
// never gets within the traffic's sensor reach of the loop's carriageways and junctions (2.4 m
// past the kerb), nor between the buildings into a courtyard: the walkers' barriers close. And no
// waypoint sits in a pocket: each is joined to a good share of the others, across the streets the
// loop leaves open.
TEST_P(CityLayoutSeeds, WalkersBarriersKeepThemOutOfTheLoopsSensorBandAndOffTheLots) {
    const CityLayout& city = c();
    ASSERT_FALSE(city.walkerBarriers.empty());
    const float cell = 0.25f, walker = 0.35f, reach = 2.4f;
    const CityRect& b = city.bounds;
    const int nx = static_cast<int>(b.width() / cell) + 1, nz = static_cast<int>(b.depth() / cell) + 1;
    auto index = [&](float x, float z) {
        const int ix = std::clamp(static_cast<int>((x - b.minX) / cell), 0, nx - 1);
        const int iz = std::clamp(static_cast<int>((z - b.minZ) / cell), 0, nz - 1);
        return iz * nx + ix;
    };
    // Cells whose centre lies in a rectangle grown by `by`.
    auto mark = [&](std::vector<uint8_t>& cells, const CityRect& r, float by) {
        const CityRect g = r.shrunk(-by);
        for (int iz = index(0, g.minZ) / nx; iz <= index(0, g.maxZ) / nx; ++iz)
            for (int ix = index(g.minX, 0) % nx; ix <= index(g.maxX, 0) % nx; ++ix) {
                const float x = b.minX + (ix + 0.5f) * cell, z = b.minZ + (iz + 0.5f) * cell;
                if (g.contains(x, z)) cells[static_cast<size_t>(iz) * nx + ix] = 1;
            }
    };
    std::vector<uint8_t> blocked(static_cast<size_t>(nx) * nz, 0), seen(blocked.size(), 0),
        yard(blocked.size(), 0);
    for (const CityRect& r : city.walkerBarriers) mark(blocked, r, walker);
    for (const CityRect& r : city.boundaryWalls) mark(blocked, r, walker);
    for (const CityBuilding& bl : city.buildings) mark(blocked, bl.footprint, walker);
    for (const CityRect& r : loopRoadArea(city)) mark(seen, r, reach + walker);
    for (const CityBlock& bl : city.blocks)
        if (bl.kind == CityBlock::Kind::Buildings || bl.kind == CityBlock::Kind::Edge)
            mark(yard, bl.inner.shrunk(0.6f), 0.0f);
    std::vector<int> region(blocked.size(), -1);
    std::vector<int> sizes;  // waypoints in each region
    const int waypoints = static_cast<int>(city.pedestrianWaypoints.size());
    for (int w = 0; w < waypoints; ++w) {
        const Vec3& p = city.pedestrianWaypoints[w];
        const int start = index(p.x, p.z);
        ASSERT_FALSE(blocked[start]) << "ped waypoint " << w << " stands in a barrier";
        if (region[start] >= 0) {
            ++sizes[region[start]];
            continue;
        }
        const int id = static_cast<int>(sizes.size());
        sizes.push_back(1);
        std::vector<int> open{start};
        region[start] = id;
        bool inReach = false, inYard = false;
        while (!open.empty()) {
            const int k = open.back();
            open.pop_back();
            const int ix = k % nx, iz = k / nx;
            inReach = inReach || seen[k];
            inYard = inYard || yard[k];
            for (int n : {ix > 0 ? k - 1 : -1, ix + 1 < nx ? k + 1 : -1, iz > 0 ? k - nx : -1,
                          iz + 1 < nz ? k + nx : -1})
                if (n >= 0 && !blocked[n] && region[n] < 0) {
                    region[n] = id;
                    open.push_back(n);
                }
        }
        EXPECT_FALSE(inReach) << "a walker from ped waypoint " << w << " comes within the cars' reach";
        EXPECT_FALSE(inYard) << "a walker from ped waypoint " << w << " gets between the buildings";
    }
    for (size_t r = 0; r < sizes.size(); ++r)
        EXPECT_GE(sizes[r], waypoints / 10) << "region " << r << " of " << sizes.size() << " is a pocket";
}

INSTANTIATE_TEST_SUITE_P(Seeds, CityLayoutSeeds,
                         ::testing::Values(CityLayout::kDefaultSeed, 1, 2, 77, 90210));

TEST(CityLayout, SameSeedSameCityOtherSeedOtherCity) {
    CityLayout a = CityLayout::Generate(), b = CityLayout::Generate(CityLayout::kDefaultSeed);
    ASSERT_EQ(a.roadWaypoints.size(), b.roadWaypoints.size());
    for (size_t i = 0; i < a.roadWaypoints.size(); ++i)
        ASSERT_EQ(a.roadWaypoints[i].position, b.roadWaypoints[i].position);
    ASSERT_EQ(a.buildings.size(), b.buildings.size());
    for (size_t i = 0; i < a.buildings.size(); ++i) {
        EXPECT_EQ(a.buildings[i].height, b.buildings[i].height);
        EXPECT_EQ(a.buildings[i].color, b.buildings[i].color);
    }
    CityLayout o = CityLayout::Generate(5);
    bool differs = o.streetX != a.streetX || o.buildings.size() != a.buildings.size();
    EXPECT_TRUE(differs);
}

TEST(CityLayout, SegmentBlockedByBuildingBoxesOnly) {
    CityLayout city = CityLayout::Generate();
    const CityBuilding& b = city.buildings[0];
    Vec3 c = b.footprint.center(1.0f);
    EXPECT_TRUE(
        city.segmentBlocked(c - Vec3{b.footprint.width(), 0, 0}, c + Vec3{b.footprint.width(), 0, 0}));
    EXPECT_FALSE(city.segmentBlocked(Vec3{c.x - 50, 200, c.z}, Vec3{c.x + 50, 200, c.z}));  // above the roofs
    const CityRect& road = city.streets[0].carriageway;
    EXPECT_FALSE(
        city.segmentBlocked(Vec3{road.minX, 1, road.center().z}, Vec3{road.maxX, 1, road.center().z}));
}

}  // namespace
}  // namespace taxi

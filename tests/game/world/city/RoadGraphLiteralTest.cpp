// The game's police graph and routes against the word-for-word reference of the benchmark: the
// same links in the same order and the same routes, on the generated city and on random graphs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "bench/road/LiteralRoadGraph.h"
#include "engine/core/Random.h"
#include "game/road/RoadGraph.h"
#include "game/world/city/CityLayout.h"

namespace taxi {
namespace {

using eng::Vec3;

std::vector<std::vector<int>> asLists(const RoadGraph& g) {
    std::vector<std::vector<int>> out;
    for (const auto& l : g.lists()) out.emplace_back(l.begin(), l.end());
    return out;
}

void expectSameRoutes(const RoadGraph& g, const literal::Graph& lg, const std::vector<Vec3>& pos,
                      eng::Random& rng, int pairs) {
    const int n = static_cast<int>(pos.size());
    for (int k = 0; k < pairs; ++k) {
        int a = rng.range(-1, n + 1), b = rng.range(-1, n + 1);  // a few out of range on purpose
        ASSERT_EQ(g.FindPathAStar(pos, a, b), literal::FindPathAStar(lg, pos, a, b)) << a << " -> " << b;
    }
}

// A blocking rule that depends only on the two lifted end points, so both builds see the same.
bool hashedClear(const Vec3& a, const Vec3& b) {
    auto bits = [](float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    uint32_t h =
        bits(a.x) * 73856093u ^ bits(a.z) * 19349663u ^ bits(b.x) * 83492791u ^ bits(b.z) * 2654435761u;
    return (h >> 7) % 3 != 0;
}

TEST(RoadGraphLiteral, SameGraphAndRoutesOnTheGeneratedCity) {
    for (uint64_t seed : {CityLayout::kDefaultSeed, uint64_t{2}}) {
        CityLayout city = CityLayout::Generate(seed);
        std::vector<Vec3> pos;
        for (const auto& w : city.roadWaypoints) pos.push_back(w.position);
        GraphSettings s;
        LineClearTest clear = [&](const Vec3& a, const Vec3& b) { return !city.segmentBlocked(a, b); };
        RoadGraph g;
        g.Build(pos, {}, s, clear);
        literal::Graph lg = literal::BuildGraph(pos, s, clear);
        ASSERT_EQ(asLists(g), lg);
        eng::Random rng(seed);
        expectSameRoutes(g, lg, pos, rng, 300);
    }
}

TEST(RoadGraphLiteral, SameGraphAndRoutesOnRandomGraphs) {
    eng::Random rng(99);
    for (int trial = 0; trial < 60; ++trial) {
        const int n = rng.range(0, 90);
        std::vector<Vec3> pos;
        // Points on a coarse lattice, so that equal distances (ties) are common.
        for (int i = 0; i < n; ++i) {
            float x = static_cast<float>(rng.range(0, 12)) * 4.0f,
                  z = static_cast<float>(rng.range(0, 12)) * 4.0f;
            float y = rng.chance(0.2f) ? 3.0f : 0.0f;
            pos.push_back({x, y, z});
        }
        // Now and then a node at a broken position: it must not disturb anything else.
        if (n > 3 && rng.chance(0.2f)) pos[rng.range(0, n)].x = std::numeric_limits<float>::quiet_NaN();
        GraphSettings s;
        s.connectSequentialNodes = rng.chance(0.8f);
        s.closeLoopSequentially = rng.chance(0.7f);
        s.graphConnectionDistance = rng.range(0.0f, 20.0f);
        s.graphMaxNeighbors = rng.range(0, 8);
        s.graphCheckHeight = rng.range(0.0f, 2.0f);
        LineClearTest clear = hashedClear;
        if (rng.chance(0.2f)) clear = nullptr;
        RoadGraph g;
        g.Build(pos, {}, s, clear);
        literal::Graph lg = literal::BuildGraph(pos, s, clear);
        ASSERT_EQ(asLists(g), lg) << "trial " << trial;
        expectSameRoutes(g, lg, pos, rng, 60);
    }
}

}  // namespace
}  // namespace taxi

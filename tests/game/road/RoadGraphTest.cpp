// Police neighbour graph rules and A* routes on small hand-made graphs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "engine/core/Random.h"
#include "game/road/RoadGraph.h"

namespace taxi {
namespace {

using eng::Vec3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

std::vector<Vec3> line(int n, float spacing) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; ++i) p.push_back({i * spacing, 0, 0});
    return p;
}

TEST(RoadGraphBuild, SequentialLinksForOneTwoAndMoreNodes) {
    RoadGraph g;
    g.Build(line(1, 50), {}, GraphSettings{}, {});
    ASSERT_EQ(g.size(), 1);
    EXPECT_THAT(g.neighbours(0), IsEmpty());

    g.Build(line(2, 50), {}, GraphSettings{}, {});
    EXPECT_THAT(g.neighbours(0), ElementsAre(1));  // one link, no loop closing
    EXPECT_THAT(g.neighbours(1), ElementsAre(0));

    g.Build(line(4, 50), {}, GraphSettings{}, {});
    EXPECT_THAT(g.neighbours(0), ElementsAre(1, 3));
    EXPECT_THAT(g.neighbours(3), ElementsAre(2, 0));

    GraphSettings open;
    open.closeLoopSequentially = false;
    g.Build(line(4, 50), {}, open, {});
    EXPECT_THAT(g.neighbours(0), ElementsAre(1));
    EXPECT_THAT(g.neighbours(3), ElementsAre(2));

    GraphSettings none;
    none.connectSequentialNodes = false;
    g.Build(line(4, 50), {}, none, {});
    for (int i = 0; i < 4; ++i) EXPECT_THAT(g.neighbours(i), IsEmpty());

    g.Build({}, {}, GraphSettings{}, {});
    EXPECT_EQ(g.size(), 0);
}

TEST(RoadGraphBuild, ProximityLinksNearestFirstAndCountOnlyNewLinks) {
    // A star: centre 0 and eight nodes around it at 1..8 m, sequential links off.
    std::vector<Vec3> p{{0, 0, 0}};
    for (int k = 1; k <= 8; ++k) p.push_back({0, 0, static_cast<float>(k) * (k % 2 ? 1.0f : -1.0f)});
    GraphSettings s;
    s.connectSequentialNodes = false;
    s.graphMaxNeighbors = 3;
    s.graphConnectionDistance = 100;
    std::set<std::pair<int, int>> tested;  // unordered pairs, by z
    int tests = 0;
    auto clear = [&](const Vec3& a, const Vec3& b) {
        EXPECT_FLOAT_EQ(a.y, 1.0f);  // lifted by graphCheckHeight
        EXPECT_FLOAT_EQ(b.y, 1.0f);
        int za = static_cast<int>(a.z), zb = static_cast<int>(b.z);
        tested.insert({std::min(za, zb), std::max(za, zb)});
        ++tests;
        return true;
    };
    RoadGraph g;
    g.Build(p, {}, s, clear);
    // Node 0 links its three nearest; every other node already linked to 0 skips it without a
    // test, so a node can end with more than graphMaxNeighbors links.
    EXPECT_THAT(std::vector<int>(g.neighbours(0).begin(), g.neighbours(0).begin() + 3), ElementsAre(1, 2, 3));
    for (int i = 0; i < g.size(); ++i) {
        std::set<int> uniq(g.neighbours(i).begin(), g.neighbours(i).end());
        EXPECT_EQ(uniq.size(), g.neighbours(i).size()) << "duplicate neighbour at " << i;
        for (int j : g.neighbours(i)) EXPECT_TRUE(g.HasEdge(j, i)) << "one-way link " << i << "-" << j;
    }
    EXPECT_GT(g.neighbours(0).size(), 3u);
    // An existing link is never tested again from its other end.
    EXPECT_EQ(tests, static_cast<int>(tested.size()));
    EXPECT_EQ(g.lineTestsLastBuild(), tests);
}

TEST(RoadGraphBuild, DistanceLimitIsInclusiveAnd3D) {
    std::vector<Vec3> p{{0, 0, 0}, {18, 0, 0}, {0, 18.01f, 0}, {0, 0, 200}};
    GraphSettings s;
    s.connectSequentialNodes = false;
    RoadGraph g;
    g.Build(p, {}, s, {});
    EXPECT_TRUE(g.HasEdge(0, 1));   // exactly 18 m
    EXPECT_FALSE(g.HasEdge(0, 2));  // just beyond, straight up
    EXPECT_THAT(g.neighbours(3), IsEmpty());
}

TEST(RoadGraphBuild, BlockedCandidatesKeepSequentialLinksAndNextCandidateIsTried) {
    // Loop of 4 nodes 10 m apart on a square; diagonal 14.1 m. Block everything that touches 0.
    std::vector<Vec3> p{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {5, 0, 5}};
    auto blockNode0 = [](const Vec3& a, const Vec3& b) {
        auto at0 = [](const Vec3& v) { return v.x == 0 && v.z == 0; };
        return !at0(a) && !at0(b);
    };
    GraphSettings s;
    s.graphMaxNeighbors = 1;
    RoadGraph g;
    g.Build(p, {}, s, blockNode0);
    // Node 0 keeps its sequential links to 1 and (loop closing) 4, and nothing else.
    EXPECT_THAT(g.neighbours(0), UnorderedElementsAre(1, 4));
    // Node 1 makes one new link, to 4 (7.07 m); node 3 later finds 4 and 2 linked, 0 blocked,
    // and tries the next candidate, 1 at 14.1 m.
    EXPECT_THAT(g.neighbours(1), ElementsAre(0, 2, 4, 3));
    EXPECT_THAT(g.neighbours(3), ElementsAre(2, 4, 1));
}

TEST(RoadGraphBuild, MissingNodesGetNoProximityLinks) {
    std::vector<Vec3> p{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {15, 0, 0}};
    std::vector<uint8_t> present{1, 1, 0, 1};
    GraphSettings s;
    s.closeLoopSequentially = false;
    RoadGraph g;
    g.Build(p, present, s, {});
    EXPECT_THAT(g.neighbours(2), UnorderedElementsAre(1, 3));  // sequential only
    EXPECT_TRUE(g.HasEdge(0, 3));                              // 15 m, proximity
    EXPECT_TRUE(g.HasEdge(1, 3));
    EXPECT_FALSE(g.HasEdge(0, 2));
}

TEST(RoadGraphEdges, AddAndHasEdgeIgnoreOutOfRange) {
    RoadGraph g;
    g.Reset(3);
    g.AddEdge(0, 1);
    g.AddEdge(1, 0);
    g.AddEdge(0, 0);
    g.AddEdge(-1, 2);
    g.AddEdge(2, 3);
    g.AddEdge(3, 2);
    EXPECT_THAT(g.neighbours(0), ElementsAre(1, 0));
    EXPECT_THAT(g.neighbours(1), ElementsAre(0));
    EXPECT_THAT(g.neighbours(2), IsEmpty());
    EXPECT_FALSE(g.HasEdge(-1, 0));
    EXPECT_FALSE(g.HasEdge(3, 0));
    EXPECT_FALSE(g.HasEdge(0, 7));
    EXPECT_TRUE(g.HasEdge(0, 1));
}

// Graph from an explicit edge list (insertion order matters for ties).
RoadGraph graphOf(int n, std::initializer_list<std::pair<int, int>> edges) {
    RoadGraph g;
    g.Reset(n);
    for (auto [a, b] : edges) g.AddEdge(a, b);
    return g;
}

TEST(RoadGraphAStar, TrivialAndInvalidRequests) {
    std::vector<Vec3> p{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {100, 0, 0}};
    RoadGraph g = graphOf(4, {{0, 1}, {1, 2}});
    EXPECT_THAT(g.FindPathAStar(p, 1, 1), ElementsAre(1));
    EXPECT_THAT(g.FindPathAStar(p, 3, 3), ElementsAre(3));  // no neighbours at all
    EXPECT_THAT(g.FindPathAStar(p, 0, 3), IsEmpty());       // unreachable goal
    EXPECT_THAT(g.FindPathAStar(p, 3, 0), IsEmpty());
    EXPECT_THAT(g.FindPathAStar(p, -1, 2), IsEmpty());
    EXPECT_THAT(g.FindPathAStar(p, 0, 4), IsEmpty());
    EXPECT_THAT(g.FindPathAStar(p, 4, 4), IsEmpty());
    EXPECT_THAT(g.FindPathAStar(p, 0, 2), ElementsAre(0, 1, 2));
    EXPECT_THAT(g.FindPathAStar(p, 2, 0), ElementsAre(2, 1, 0));
}

TEST(RoadGraphAStar, ShortestRouteNotFewestHops) {
    // Two hops over a far detour node lose to three short hops.
    std::vector<Vec3> p{{0, 0, 0}, {20, 0, 40}, {13, 0, 1}, {27, 0, -1}, {40, 0, 0}};
    RoadGraph g = graphOf(5, {{0, 1}, {1, 4}, {0, 2}, {2, 3}, {3, 4}});
    EXPECT_THAT(g.FindPathAStar(p, 0, 4), ElementsAre(0, 2, 3, 4));
    EXPECT_THAT(g.FindPathAStar(p, 4, 0), ElementsAre(4, 3, 2, 0));
    // Equal lengths: the entry opened first wins, here the direct link.
    std::vector<Vec3> q{{0, 0, 0}, {40, 0, 0}, {20, 0, 0}};
    EXPECT_THAT(graphOf(3, {{0, 1}, {0, 2}, {2, 1}}).FindPathAStar(q, 0, 1), ElementsAre(0, 1));
}

TEST(RoadGraphAStar, MatchesDijkstraOnRandomGraphs) {
    eng::Random rng(7);
    for (int trial = 0; trial < 40; ++trial) {
        const int n = 24;
        std::vector<Vec3> p;
        for (int i = 0; i < n; ++i)
            p.push_back({rng.range(0.0f, 100.0f), rng.range(0.0f, 3.0f), rng.range(0.0f, 100.0f)});
        RoadGraph g;
        g.Reset(n);
        for (int e = 0; e < 40; ++e) g.AddEdge(rng.range(0, n), rng.range(0, n));
        std::vector<float> d(n, 1e30f);
        d[0] = 0;
        for (int it = 0; it < n; ++it)
            for (int a = 0; a < n; ++a)
                for (int b : g.neighbours(a)) d[b] = std::min(d[b], d[a] + (p[a] - p[b]).length());
        for (int t = 1; t < n; ++t) {
            auto r = g.FindPathAStar(p, 0, t);
            if (d[t] > 1e29f) {
                EXPECT_THAT(r, IsEmpty());
                continue;
            }
            ASSERT_FALSE(r.empty());
            float len = 0;
            for (size_t k = 1; k < r.size(); ++k) {
                ASSERT_TRUE(g.HasEdge(r[k - 1], r[k]));
                len += (p[r[k]] - p[r[k - 1]]).length();
            }
            EXPECT_NEAR(len, d[t], 1e-3f);
        }
    }
}

TEST(RoadGraphAStar, RoutesFollowLinksAndAreOptimalOnALadder) {
    // Ladder of 2 x 6 nodes; every route must walk existing links and match Dijkstra's length.
    std::vector<Vec3> p;
    for (int k = 0; k < 6; ++k) {
        p.push_back({k * 10.0f, 0, 0});
        p.push_back({k * 10.0f + 3.0f, 0, 8});
    }
    RoadGraph g;
    g.Reset(12);
    for (int k = 0; k < 6; ++k) {
        g.AddEdge(2 * k, 2 * k + 1);
        if (k < 5) {
            g.AddEdge(2 * k, 2 * k + 2);
            g.AddEdge(2 * k + 1, 2 * k + 3);
        }
    }
    // Dijkstra by repeated relaxation.
    auto shortest = [&](int s, int t) {
        std::vector<float> d(12, 1e30f);
        d[s] = 0;
        for (int it = 0; it < 12; ++it)
            for (int a = 0; a < 12; ++a)
                for (int b : g.neighbours(a)) d[b] = std::min(d[b], d[a] + (p[a] - p[b]).length());
        return d[t];
    };
    for (int s = 0; s < 12; ++s)
        for (int t = 0; t < 12; ++t) {
            auto r = g.FindPathAStar(p, s, t);
            ASSERT_FALSE(r.empty());
            EXPECT_EQ(r.front(), s);
            EXPECT_EQ(r.back(), t);
            float len = 0;
            for (size_t k = 1; k < r.size(); ++k) {
                EXPECT_TRUE(g.HasEdge(r[k - 1], r[k]));
                len += (p[r[k]] - p[r[k - 1]]).length();
            }
            EXPECT_NEAR(len, shortest(s, t), 1e-3f) << s << "->" << t;
        }
}

}  // namespace
}  // namespace taxi

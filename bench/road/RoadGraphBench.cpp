// Figures of the police graph on the generated city: the cost of one graph build (what every
// spawned police car pays) and of one A* route (median of many), for the game's RoadGraph beside
// the word-for-word reference, plus a heap-ordered route search for comparison.
//   bench_road [routes]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <queue>
#include <vector>

#include "bench/road/LiteralRoadGraph.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "game/road/RoadGraph.h"
#include "game/road/WaypointNetwork.h"
#include "game/world/city/CityLayout.h"

using namespace taxi;
using eng::Vec3;
using Clock = std::chrono::steady_clock;

namespace {

// Compares the game's road graph with a literal reference on one generated city, first for
// building the graph and then for finding routes. main times builds with real and with free line
// tests, repeats the build through scene objects and physics, and finally runs the same random
// pairs through three searches. The timing helpers turn the samples into median, 90th percentile
// and mean. The exit code is 1 if a route of the game differs from the literal one, so the run
// also works as a check.
double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Stats {
    double median, p90, mean;
};

// Takes a copy because it sorts, leaving the caller's samples in order. It needs at least one
// sample; for 200 the median is entry 100 and p90 entry 180.
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    return {v[v.size() / 2], v[v.size() * 9 / 10], sum / static_cast<double>(v.size())};
}

// Times each call separately instead of the whole loop, so that a median can be taken and a few
// interrupted calls don't shift it. f leaves its result in a captured variable.
template <class F>
Stats timeRepeated(int reps, F&& f) {
    std::vector<double> t;
    for (int r = 0; r < reps; ++r) {
        auto t0 = Clock::now();
        f();
        t.push_back(micros(Clock::now() - t0));
    }
    return stats(t);
}

// Route search with a binary heap instead of the linear open list (ties may break differently).
std::vector<int> heapAStar(const RoadGraph& g, const std::vector<Vec3>& pos, int start, int goal) {
    const int n = g.size();
    if (start < 0 || goal < 0 || start >= n || goal >= n) return {};
    if (start == goal) return {start};
    // Stands for "not reached yet": any real distance is smaller, so the first route to a node is
    // accepted.
    std::vector<float> gs(n, 1e30f);
    std::vector<int> came(n, -1);
    std::vector<char> closed(n, 0);
    using Item = std::pair<float, int>;
    // std::greater puts the smallest score on top. Pairs compare the node index next, so equal
    // scores come out lowest index first.
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    gs[start] = 0;
    open.push({(pos[start] - pos[goal]).length(), start});
    while (!open.empty()) {
        int cur = open.top().second;
        open.pop();
        // A node is pushed again whenever a shorter way to it is found, and the older entries stay
        // in the heap. The best one comes out first and closes the node, so later ones are dropped
        // here.
        if (closed[cur]) continue;
        if (cur == goal) {
            std::vector<int> r;
            // The start keeps -1 because it is closed before its neighbours are looked at, and
            // that ends the walk back.
            for (int c = goal; c != -1; c = came[c]) r.push_back(c);
            std::reverse(r.begin(), r.end());
            return r;
        }
        closed[cur] = 1;
        for (int m : g.neighbours(cur)) {
            if (closed[m]) continue;
            float t = gs[cur] + (pos[cur] - pos[m]).length();
            if (t >= gs[m]) continue;
            gs[m] = t;
            came[m] = cur;
            open.push({t + (pos[m] - pos[goal]).length(), m});
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // At least 10 routes are run, also when the argument is not a number and reads as 0.
    const int routes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 5000;
    CityLayout city = CityLayout::Generate();
    std::vector<Vec3> pos;
    for (const auto& w : city.roadWaypoints) pos.push_back(w.position);
    const int n = static_cast<int>(pos.size());
    GraphSettings settings;

    int lineTests = 0;
    LineClearTest boxes = [&](const Vec3& a, const Vec3& b) {
        ++lineTests;
        return !city.segmentBlocked(a, b);
    };
    // Reports each line as clear without looking at the buildings, so builds with it show the cost
    // of the graph code apart from the geometry.
    LineClearTest free = [&](const Vec3&, const Vec3&) {
        ++lineTests;
        return true;
    };

    std::printf("city: %d road waypoints, %zu buildings (seed %llu)\n", n, city.buildings.size(),
                static_cast<unsigned long long>(city.seed));

    RoadGraph g;
    literal::Graph lg;
    // The counter is shared by both tests and keeps growing through the timed builds, so the count
    // for one build is taken here, before them.
    lineTests = 0;
    g.Build(pos, {}, settings, boxes);
    const int testsPerBuild = lineTests;
    size_t links = 0;
    for (int i = 0; i < n; ++i) links += g.neighbours(i).size();
    std::printf("graph: %zu links, %d line tests per build\n", links / 2, testsPerBuild);

    Stats bProjectBoxes = timeRepeated(200, [&] { g.Build(pos, {}, settings, boxes); });
    Stats bLiteralBoxes = timeRepeated(200, [&] { lg = literal::BuildGraph(pos, settings, boxes); });
    Stats bProjectFree = timeRepeated(200, [&] { g.Build(pos, {}, settings, free); });
    Stats bLiteralFree = timeRepeated(200, [&] { lg = literal::BuildGraph(pos, settings, free); });
    // Runs as many line tests as one build makes, to show their share of the build time. The pairs
    // are spread over the city, not those of the build: k = 3 joins points 3 and 22 if there are
    // more than 22. The volatile keeps the result from being optimised away.
    Stats lineOnly = timeRepeated(200, [&] {
        for (int k = 0; k < testsPerBuild; ++k) {
            const Vec3& a = pos[k % n];
            const Vec3& b = pos[(k * 7 + 1) % n];
            volatile bool r = city.segmentBlocked(a + Vec3{0, 1, 0}, b + Vec3{0, 1, 0});
            (void)r;
        }
    });
    std::printf("\nBuildGraph (us, median / p90 of 200 builds)\n");
    std::printf("  game, box line tests      %9.1f / %9.1f\n", bProjectBoxes.median, bProjectBoxes.p90);
    std::printf("  literal, box line tests   %9.1f / %9.1f\n", bLiteralBoxes.median, bLiteralBoxes.p90);
    std::printf("  game, free line tests     %9.1f / %9.1f\n", bProjectFree.median, bProjectFree.p90);
    std::printf("  literal, free line tests  %9.1f / %9.1f\n", bLiteralFree.median, bLiteralFree.p90);
    std::printf("  the %d box line tests alone %7.1f\n", testsPerBuild, lineOnly.median);

    // The whole driver path: waypoint objects in a scene, buildings as box colliders, the line
    // tests as physics linecasts.
    {
        eng::World world;
        for (const CityBuilding& b : city.buildings) {
            auto* o = world.createObject("Building");
            // The box is centred at half its height, so it reaches from the ground to the roof.
            o->setPosition(b.footprint.center(b.height * 0.5f));
            o->addComponent<eng::BoxCollider>()->setSize(
                {b.footprint.width(), b.height, b.footprint.depth()});
        }
        auto* root = world.createObject("Waypoints");
        for (int i = 0; i < n; ++i)
            world.createObject(CityLayout::roadWaypointName(i), root)->setPosition(pos[i]);
        auto* car = world.createObject("Police 1");
        // No frame runs in this block, so the new colliders are handed to physics explicitly
        // before the linecasts need them.
        world.system<eng::PhysicsWorld>().synchronize();
        WaypointNetwork net(car, WaypointNetwork::DriverKind::Police);
        // The network must find its path and collect the nodes before the first graph build; both
        // steps are then repeated under the clock.
        net.FindPath();
        net.CollectNodes();
        Stats collect = timeRepeated(50, [&] {
            net.FindPath();
            net.CollectNodes();
        });
        Stats build = timeRepeated(50, [&] { net.BuildGraph(settings); });
        bool same = net.graph.lists() == g.lists();
        std::printf(
            "  driver path, physics linecasts %7.1f / %7.1f  (FindPath + CollectNodes %.1f; graph %s)\n",
            build.median, build.p90, collect.median, same ? "identical" : "DIFFERENT");
        Stats route = timeRepeated(2000, [&] { net.FindPathAStar(7, n / 2); });
        std::printf("  driver path, one route with live positions %.2f us median\n", route.median);
    }

    // The timed builds left both graphs made with the free line tests. They are rebuilt with the
    // building tests so the searches compare on that graph.
    g.Build(pos, {}, settings, boxes);
    lg = literal::BuildGraph(pos, settings, boxes);
    eng::Random rng(4242);
    std::vector<std::pair<int, int>> pairs;
    // Pairs are drawn before the clock starts and used by all three searches. Start and goal may
    // be equal, which gives a route of one node.
    for (int k = 0; k < routes; ++k) pairs.push_back({rng.range(0, n), rng.range(0, n)});

    std::vector<double> tGame, tLiteral, tHeap;
    size_t nodesOnRoutes = 0;
    int mismatches = 0;
    for (auto [a, b] : pairs) {
        auto t0 = Clock::now();
        auto r1 = g.FindPathAStar(pos, a, b);
        auto t1 = Clock::now();
        auto r2 = literal::FindPathAStar(lg, pos, a, b);
        auto t2 = Clock::now();
        auto r3 = heapAStar(g, pos, a, b);
        auto t3 = Clock::now();
        tGame.push_back(micros(t1 - t0));
        tLiteral.push_back(micros(t2 - t1));
        tHeap.push_back(micros(t3 - t2));
        nodesOnRoutes += r1.size();
        // Adds 1 when the routes differ in any node. The heap's route is left out of the check, as
        // it may choose another route of equal length.
        mismatches += r1 != r2;
    }
    Stats sg = stats(tGame), sl = stats(tLiteral), sh = stats(tHeap);
    std::printf("\nFindPathAStar over %d random pairs (us, median / p90 / mean), %.1f nodes a route\n",
                routes, static_cast<double>(nodesOnRoutes) / routes);
    std::printf("  game (linear open list, flags)  %7.2f / %7.2f / %7.2f\n", sg.median, sg.p90, sg.mean);
    std::printf("  literal (linear searches, set)  %7.2f / %7.2f / %7.2f\n", sl.median, sl.p90, sl.mean);
    std::printf("  binary heap (for comparison)    %7.2f / %7.2f / %7.2f\n", sh.median, sh.p90, sh.mean);
    std::printf("  routes differing from literal: %d\n", mismatches);
    return mismatches == 0 ? 0 : 1;
}

// A word-for-word reading of the road graph rules, kept beside the benchmark as the reference the
// game's RoadGraph is measured and checked against: the graph build tests every ordered pair and
// every candidate with the list searches as written, and the route search keeps its open list in
// insertion order with linear membership tests and a hash set for the closed nodes.
// Equal candidate scores are ordered by index, one of the orders an unstable sort may give, and
// the one the game uses.
#pragma once

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "game/road/RoadGraph.h"

namespace taxi::literal {

using Graph = std::vector<std::vector<int>>;

inline void AddEdge(Graph& g, int a, int b) {
    int n = static_cast<int>(g.size());
    if (a < 0 || b < 0 || a >= n || b >= n) return;
    if (std::find(g[a].begin(), g[a].end(), b) == g[a].end()) g[a].push_back(b);
    if (std::find(g[b].begin(), g[b].end(), a) == g[b].end()) g[b].push_back(a);
}

inline bool HasEdge(const Graph& g, int a, int b) {
    if (a < 0 || a >= static_cast<int>(g.size())) return false;
    return std::find(g[a].begin(), g[a].end(), b) != g[a].end();
}

inline Graph BuildGraph(const std::vector<eng::Vec3>& nodes, const GraphSettings& s,
                        const LineClearTest& clear) {
    const int n = static_cast<int>(nodes.size());
    Graph g(n);
    if (n > 1 && s.connectSequentialNodes) {
        for (int i = 0; i < n - 1; ++i) AddEdge(g, i, i + 1);
        if (n > 2 && s.closeLoopSequentially) AddEdge(g, n - 1, 0);
    }
    auto IsConnectionClear = [&](int a, int b) {
        eng::Vec3 up = eng::Vec3::up() * s.graphCheckHeight;
        return !clear || clear(nodes[a] + up, nodes[b] + up);
    };
    for (int i = 0; i < n; ++i) {
        std::vector<NodeCandidate> candidates;
        for (int j = 0; j < n; ++j) {
            if (j == i) continue;
            float d = eng::Vec3::distance(nodes[j], nodes[i]);
            if (d <= s.graphConnectionDistance) candidates.push_back({j, d});
        }
        std::sort(candidates.begin(), candidates.end(), [](const NodeCandidate& a, const NodeCandidate& b) {
            return a.score < b.score || (a.score == b.score && a.index < b.index);
        });
        int added = 0;
        for (const NodeCandidate& c : candidates) {
            if (added >= s.graphMaxNeighbors) break;
            if (HasEdge(g, i, c.index)) continue;
            if (IsConnectionClear(i, c.index)) {
                AddEdge(g, i, c.index);
                ++added;
            }
        }
    }
    return g;
}

inline std::vector<int> FindPathAStar(const Graph& graph, const std::vector<eng::Vec3>& nodes, int start,
                                      int goal) {
    const int n = static_cast<int>(graph.size());
    if (start < 0 || goal < 0 || start >= n || goal >= n) return {};
    if (start == goal) return {start};
    auto Heuristic = [&](int a, int b) { return eng::Vec3::distance(nodes[a], nodes[b]); };
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<int> open{start};
    std::unordered_set<int> closed;
    std::vector<float> g(n, inf), f(n, inf);
    std::vector<int> cameFrom(n, -1);
    g[start] = 0;
    f[start] = Heuristic(start, goal);
    while (!open.empty()) {
        int current = open[0];
        for (size_t k = 1; k < open.size(); ++k)
            if (f[open[k]] < f[current]) current = open[k];
        if (current == goal) {
            std::vector<int> path{goal};
            for (int c = cameFrom[goal]; c != -1; c = cameFrom[c]) path.push_back(c);
            std::reverse(path.begin(), path.end());
            return path;
        }
        open.erase(std::find(open.begin(), open.end(), current));
        closed.insert(current);
        for (int m : graph[current]) {
            if (closed.count(m)) continue;
            float t = g[current] + eng::Vec3::distance(nodes[current], nodes[m]);
            if (std::find(open.begin(), open.end(), m) == open.end())
                open.push_back(m);
            else if (t >= g[m])
                continue;
            cameFrom[m] = current;
            g[m] = t;
            f[m] = t + Heuristic(m, goal);
        }
    }
    return {};
}

}  // namespace taxi::literal

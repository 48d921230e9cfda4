// Police neighbour graph: sequential links, proximity links with line tests, A* routes.
#include "game/road/RoadGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace taxi {

void RoadGraph::Reset(int n) {
    adj_.assign(n > 0 ? n : 0, {});
    lineTests_ = 0;
}

void RoadGraph::AddEdge(int a, int b) {
    int n = size();
    if (a < 0 || b < 0 || a >= n || b >= n) return;
    auto& la = adj_[a];
    if (std::find(la.begin(), la.end(), b) == la.end()) la.push_back(b);
    auto& lb = adj_[b];
    if (std::find(lb.begin(), lb.end(), a) == lb.end()) lb.push_back(a);
}

bool RoadGraph::HasEdge(int a, int b) const {
    if (a < 0 || a >= size()) return false;
    const auto& la = adj_[a];
    return std::find(la.begin(), la.end(), b) != la.end();
}

void RoadGraph::Build(std::span<const eng::Vec3> pos, std::span<const uint8_t> present,
                      const GraphSettings& s, const LineClearTest& clear) {
    const int n = static_cast<int>(pos.size());
    Reset(n);
    auto exists = [&](int i) { return present.empty() || present[i] != 0; };

    if (n > 1 && s.connectSequentialNodes) {
        for (int i = 0; i < n - 1; ++i) AddEdge(i, i + 1);
        if (n > 2 && s.closeLoopSequentially) AddEdge(n - 1, 0);
    }

    const eng::Vec3 lift = eng::Vec3::up() * s.graphCheckHeight;
    const float reach = s.graphConnectionDistance;
    // Nodes sorted by x: the candidates of node i lie in the window |x_j - x_i| <= reach, since the
    // distance is never below |dx| (the window is widened a little against rounding; the distance
    // test decides). The candidate sort orders by (score, index), so the window's order does not
    // matter. A node at a non-finite position is never within reach of anything.
    const float window = reach + 0.01f + std::fabs(reach) * 1e-5f;
    std::vector<int32_t> byX;
    byX.reserve(n);
    for (int i = 0; i < n; ++i)
        if (exists(i) && pos[i].isFinite()) byX.push_back(i);
    std::sort(byX.begin(), byX.end(),
              [&](int32_t a, int32_t b) { return pos[a].x < pos[b].x || (pos[a].x == pos[b].x && a < b); });
    std::vector<float> xs(byX.size());
    for (size_t k = 0; k < byX.size(); ++k) xs[k] = pos[byX[k]].x;

    std::vector<NodeCandidate> candidates;
    for (int i = 0; i < n; ++i) {
        if (!exists(i) || !pos[i].isFinite()) continue;
        candidates.clear();
        const eng::Vec3 pi = pos[i];
        auto k = std::lower_bound(xs.begin(), xs.end(), pi.x - window) - xs.begin();
        for (; k < static_cast<std::ptrdiff_t>(xs.size()) && xs[k] - pi.x <= window; ++k) {
            const int j = byX[k];
            if (j == i) continue;
            float dist = (pos[j] - pi).length();
            if (dist <= reach) candidates.push_back({j, dist});
        }
        std::sort(candidates.begin(), candidates.end(), candidateLess);
        int made = 0;
        for (const NodeCandidate& c : candidates) {
            if (made >= s.graphMaxNeighbors) break;
            if (HasEdge(i, c.index)) continue;
            ++lineTests_;
            if (clear && !clear(pi + lift, pos[c.index] + lift)) continue;
            AddEdge(i, c.index);
            ++made;
        }
    }
}

std::vector<int> RoadGraph::FindPathAStar(std::span<const eng::Vec3> pos, int start, int goal) const {
    const int n = size();
    if (start < 0 || goal < 0 || start >= n || goal >= n || static_cast<int>(pos.size()) < n) return {};
    if (start == goal) return {start};

    constexpr float kInf = std::numeric_limits<float>::infinity();
    g_.assign(n, kInf);
    f_.assign(n, kInf);
    cameFrom_.assign(n, -1);
    state_.assign(n, 0);
    open_.clear();

    const eng::Vec3 goalPos = pos[goal];
    g_[start] = 0.0f;
    f_[start] = (pos[start] - goalPos).length();
    open_.push_back(start);
    state_[start] = 1;

    while (!open_.empty()) {
        // Lowest f, first in insertion order on ties: the open list stays in insertion order.
        size_t bestAt = 0;
        for (size_t k = 1; k < open_.size(); ++k)
            if (f_[open_[k]] < f_[open_[bestAt]]) bestAt = k;
        const int current = open_[bestAt];

        if (current == goal) {
            std::vector<int> route;
            for (int c = goal; c != -1; c = cameFrom_[c]) route.push_back(c);
            std::reverse(route.begin(), route.end());
            return route;
        }

        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(bestAt));
        state_[current] = 2;

        const eng::Vec3 pc = pos[current];
        for (int32_t m : adj_[current]) {
            if (state_[m] == 2) continue;
            float t = g_[current] + (pc - pos[m]).length();
            if (state_[m] == 0) {
                open_.push_back(m);
                state_[m] = 1;
            } else if (t >= g_[m]) {
                continue;
            }
            cameFrom_[m] = current;
            g_[m] = t;
            f_[m] = t + (pos[m] - goalPos).length();
        }
    }
    return {};
}

}  // namespace taxi

// Pure waypoint arithmetic: order numbers from names, index wrapping and the nearest-node searches
// with the traffic and police scorings. No scene objects here: node positions come from an accessor
// `bool get(int i, eng::Vec3& out)` that returns false for a missing (destroyed) node.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/MathUtil.h"

namespace taxi {

namespace waypoints {

// Order number of a waypoint name: after the first '(' every decimal digit is collected, anything
// else skipped, and the first ')' ends the scan. "CarWayPoint (12)" -> 12, "CarWayPoint" -> 0,
// "CarWayPoint (1a2)" -> 12, "CarWayPoint (3) (4)" -> 3. Empty or out of 32-bit range -> 0.
int32_t GetNumber(std::string_view name);

// i folded into 0 .. n-1 (negative i counts back from the end); 0 when n <= 0.
inline int WrapIndex(int i, int n) {
    if (n <= 0) return 0;
    int r = i % n;
    return r < 0 ? r + n : r;
}

// Traffic scoring: distance, plus 1000 when the node lies more than 90 degrees off the forward.
inline float TrafficAheadScore(const eng::Vec3& node, const eng::Vec3& p, const eng::Vec3& f) {
    eng::Vec3 to = node - p;
    float d = to.length();
    return eng::angleBetween(to, f) > 90.0f ? d + 1000.0f : d;
}

// Police scoring: distance + 0.12 per degree off the forward, plus 20 beyond 120 degrees; plain
// distance without a usable forward or when the node sits on p.
inline float PoliceAheadScore(const eng::Vec3& node, const eng::Vec3& p, const eng::Vec3& f) {
    eng::Vec3 to = node - p;
    float d = to.length();
    if (f.sqrLength() <= 0.001f || to.sqrLength() < 1e-8f) return d;
    float a = eng::angleBetween(to, f);
    float s = d + 0.12f * a;
    if (a > 120.0f) s += 20.0f;
    return s;
}

// Index of the node with the lowest score(pos); missing nodes are skipped, the first one wins ties,
// 0 when no node exists.
template <class Get, class Score>
int FindBestNode(int n, Get&& get, Score&& score) {
    int best = 0;
    float bestScore = 0.0f;
    bool found = false;
    eng::Vec3 pos;
    for (int i = 0; i < n; ++i) {
        if (!get(i, pos)) continue;
        float s = score(pos);
        if (!found || s < bestScore) {
            best = i;
            bestScore = s;
            found = true;
        }
    }
    return best;
}

template <class Get>
int FindClosestNode(int n, Get&& get, const eng::Vec3& p) {
    return FindBestNode(n, get, [&](const eng::Vec3& q) { return (q - p).length(); });
}

template <class Get>
int FindClosestNodeAheadTraffic(int n, Get&& get, const eng::Vec3& p, const eng::Vec3& f) {
    return FindBestNode(n, get, [&](const eng::Vec3& q) { return TrafficAheadScore(q, p, f); });
}

template <class Get>
int FindClosestNodeAheadPolice(int n, Get&& get, const eng::Vec3& p, const eng::Vec3& f) {
    return FindBestNode(n, get, [&](const eng::Vec3& q) { return PoliceAheadScore(q, p, f); });
}

}  // namespace waypoints

}  // namespace taxi

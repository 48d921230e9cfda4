// The layout's streets as a StreetMap.
#include "game/world/city/CityStreetMap.h"

#include <limits>

namespace taxi {

namespace {

// Turns the layout into a route graph in which streets name their ends by junction index. An end
// is matched to the nearest junction centre, the first one on a tie, or -1 when there are no
// junctions. The indices hold in the graph because its junctions are copied in layout order.
int junctionAt(const CityLayout& layout, const eng::Vec3& p) {
    int best = -1;
    float bestD = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < layout.junctions.size(); ++i) {
        const float d = eng::Vec3::distance(layout.junctions[i].center, p);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace

StreetMap cityStreetMap(const CityLayout& layout) {
    StreetMap m;
    m.laneOffset = layout.laneOffset;
    m.junctionHalf = layout.carriagewayWidth * 0.5f;
    for (const CityJunction& j : layout.junctions) m.junctions.push_back(j.center);
    const auto& loop = layout.roadWaypoints;
    for (const CityStreet& s : layout.streets) {
        const int a = junctionAt(layout, s.from), b = junctionAt(layout, s.to);
        if (a < 0 || b < 0 || a == b) continue;
        StreetMap::Street st{a, b, -1};
        // The loop's traffic drives a street one way: the way its waypoints there lead.
        for (size_t i = 0; s.loopTraversals > 0 && i < loop.size(); ++i) {
            // A waypoint inside a junction may already lead into another street, so it cannot tell
            // this street's direction.
            if (loop[i].junction || !s.carriageway.contains(loop[i].position)) continue;
            const eng::Vec3 next = loop[(i + 1) % loop.size()].position;
            // A step of (0, 10) along a street of (0, 50) gives 500, so traffic enters at a.
            st.trafficFrom = eng::Vec3::dot(next - loop[i].position, s.to - s.from) > 0.0f ? a : b;
            break;
        }
        m.streets.push_back(st);
    }
    return m;
}

}  // namespace taxi

// Street points for the police route graph.
#include "game/world/city/PoliceStreets.h"

#include <algorithm>
#include <cmath>

namespace taxi {

std::vector<eng::Vec3> offLoopStreetPoints(const CityLayout& layout, float spacing) {
    std::vector<eng::Vec3> out;
    // Streets meeting at a junction share its centre as an end point, so a point within half a
    // metre of one already kept is dropped.
    auto addOnce = [&out](const eng::Vec3& p) {
        for (const eng::Vec3& q : out)
            if (eng::Vec3::distance(p, q) < 0.5f) return;
        out.push_back(p);
    };
    for (const CityStreet& s : layout.streets) {
        if (s.loopTraversals > 0) continue;
        eng::Vec3 a{s.from.x, 0.0f, s.from.z}, b{s.to.x, 0.0f, s.to.z};
        // A 20 m street at spacing 9 gives 2 pieces, so points at 0, 10 and 20 m; the minimum of 1
        // keeps the division by n valid.
        const int n =
            std::max(1, static_cast<int>(std::lround(eng::Vec3::distance(a, b) / std::max(spacing, 1.0f))));
        for (int k = 0; k <= n; ++k)
            addOnce(eng::Vec3::lerp(a, b, static_cast<float>(k) / static_cast<float>(n)));
    }
    return out;
}

}  // namespace taxi

// Outline of a union of rectangles: each side less the parts that run inside another rectangle.
#include "game/world/city/WalkerBarriers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace taxi {

namespace {

constexpr float kPieceLength = 10.0f;
// A building closes the lot line where its footprint, grown by this, covers it.
constexpr float kFacadeReach = 0.3f;

// A side of a rectangle: the line z = at (alongX) or x = at, from `from` to `to`.
struct Side {
    bool alongX = true;
    float at = 0, from = 0, to = 0;
};

bool touchesLoop(const CityLayout& c, const eng::Vec3& junction) {
    for (const CityStreet& s : c.streets)
        if (s.loopTraversals > 0 &&
            (eng::Vec3::distance(s.from, junction) < 0.1f || eng::Vec3::distance(s.to, junction) < 0.1f))
            return true;
    return false;
}

// The pieces of `s` that no rectangle of `cut` (but the one numbered `self`) crosses; a side on a
// rectangle's edge stays.
void uncutPieces(const Side& s, const std::vector<CityRect>& cut, size_t self, std::vector<Side>& out) {
    std::vector<std::pair<float, float>> parts{{s.from, s.to}};
    for (size_t k = 0; k < cut.size() && !parts.empty(); ++k) {
        if (k == self) continue;
        const CityRect& o = cut[k];
        const float lo = s.alongX ? o.minZ : o.minX, hi = s.alongX ? o.maxZ : o.maxX;
        if (!(s.at > lo && s.at < hi)) continue;
        const float a = s.alongX ? o.minX : o.minZ, b = s.alongX ? o.maxX : o.maxZ;
        std::vector<std::pair<float, float>> kept;
        for (auto [f, t] : parts) {
            if (a > f) kept.push_back({f, std::min(t, a)});
            if (b < t) kept.push_back({std::max(f, b), t});
        }
        parts.clear();
        for (auto p : kept)
            if (p.second - p.first > 0.01f) parts.push_back(p);
    }
    for (auto [f, t] : parts) out.push_back({s.alongX, s.at, f, t});
}

// The outline of the union of `zone` as runs along lines (neighbours sharing a line make one run).
std::vector<Side> outline(const std::vector<CityRect>& zone) {
    std::vector<Side> sides;
    for (size_t i = 0; i < zone.size(); ++i) {
        const CityRect& r = zone[i];
        for (const Side& s : {Side{true, r.minZ, r.minX, r.maxX}, Side{true, r.maxZ, r.minX, r.maxX},
                              Side{false, r.minX, r.minZ, r.maxZ}, Side{false, r.maxX, r.minZ, r.maxZ}})
            uncutPieces(s, zone, i, sides);
    }
    std::sort(sides.begin(), sides.end(), [](const Side& a, const Side& b) {
        if (a.alongX != b.alongX) return a.alongX;
        if (a.at != b.at) return a.at < b.at;
        return a.from < b.from;
    });
    std::vector<Side> runs;
    for (const Side& s : sides) {
        if (!runs.empty()) {
            Side& last = runs.back();
            if (last.alongX == s.alongX && std::fabs(last.at - s.at) < 1e-3f && s.from <= last.to + 1e-3f) {
                last.to = std::max(last.to, s.to);
                continue;
            }
        }
        runs.push_back(s);
    }
    return runs;
}

// Boxes `thickness` thick on the runs, in pieces of a street lamp's spacing at most: the physics
// answers rays through a grid of cells about that size, and a box hundreds of metres long would be
// tested by every ray.
std::vector<CityRect> boxes(const std::vector<Side>& runs, float thickness) {
    const float h = thickness * 0.5f;
    std::vector<CityRect> out;
    for (const Side& s : runs) {
        const int pieces = std::max(1, static_cast<int>(std::ceil((s.to - s.from) / kPieceLength)));
        const float step = (s.to - s.from) / static_cast<float>(pieces);
        for (int k = 0; k < pieces; ++k) {
            const float f = s.from + step * static_cast<float>(k), t = k + 1 == pieces ? s.to : f + step;
            out.push_back(s.alongX ? CityRect{f - h, s.at - h, t + h, s.at + h}
                                   : CityRect{s.at - h, f - h, s.at + h, t + h});
        }
    }
    return out;
}

}  // namespace

std::vector<CityRect> loopRoadArea(const CityLayout& c) {
    std::vector<CityRect> out;
    for (const CityStreet& s : c.streets)
        if (s.loopTraversals > 0) out.push_back(s.carriageway);
    for (const CityJunction& j : c.junctions)
        if (touchesLoop(c, j.center)) out.push_back(j.area);
    return out;
}

std::vector<CityRect> loopWalkerBarriers(const CityLayout& c, float setback, float thickness) {
    std::vector<CityRect> zone = loopRoadArea(c);
    for (CityRect& r : zone) r = r.shrunk(-setback);
    return boxes(outline(zone), thickness);
}

std::vector<CityRect> lotWalkerBarriers(const CityLayout& c, float inset, float thickness) {
    std::vector<CityRect> lots;
    for (const CityBlock& b : c.blocks)
        if (b.kind == CityBlock::Kind::Buildings || b.kind == CityBlock::Kind::Edge)
            lots.push_back(b.inner.shrunk(inset));
    // Only the gaps: where a facade stands, the building itself keeps walkers out. The garage's
    // door opens for the player, so the line runs on in front of it.
    std::vector<CityRect> facades;
    for (const CityBuilding& b : c.buildings)
        if (b.use != CityBuilding::Use::Garage) facades.push_back(b.footprint.shrunk(-kFacadeReach));
    std::vector<Side> gaps;
    for (const Side& s : outline(lots)) uncutPieces(s, facades, facades.size(), gaps);
    return boxes(gaps, thickness);
}

}  // namespace taxi

// Plain mesh arrays made by the road builders: positions, normals, texture coordinates and a
// triangle list, ready to copy into an eng::Mesh. Winding as the renderer's: a triangle is seen
// from the front when its corners run clockwise, outward normal (b - a) x (c - a); road ribbons
// face up.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace taxi {

struct RoadMeshData {
    std::vector<eng::Vec3> positions;
    std::vector<eng::Vec3> normals;
    std::vector<eng::Vec2> uvs;
    std::vector<uint32_t> indices;  // three per triangle
    eng::Vec3 boundsMin, boundsMax;

    bool empty() const { return positions.empty(); }
    void clear();
    // Area-weighted vertex normals from the triangles: (b - a) x (c - a) for triangle (a, b, c).
    void recalculateNormals();
    void recalculateBounds();
};

// Centre-line tangent at point i of n, from a point getter: +Z with fewer than 2 points; else the
// unit direction from the previous to the next point (the point itself at either end), zero when
// they are closer than 1e-5.
template <class GetPoint>
eng::Vec3 ribbonTangent(int n, int i, GetPoint&& get) {
    if (n < 2) return eng::Vec3::forward();
    i = i < 0 ? 0 : (i >= n ? n - 1 : i);
    int next = i == 0 ? 1 : (i == n - 1 ? i : i + 1);
    int prev = i == 0 ? 0 : i - 1;
    return (get(next) - get(prev)).normalized();
}

// Right-hand side of a tangent on the ground: normalize(up x tangent), +X for a tangent of +Z.
inline eng::Vec3 ribbonRight(const eng::Vec3& tangent) {
    return eng::Vec3::cross(eng::Vec3::up(), tangent).normalized();
}

}  // namespace taxi

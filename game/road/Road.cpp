// Road ribbon with shoulders.
#include "game/road/Road.h"

namespace taxi {

eng::Vec3 Road::GetPoint(const std::vector<RoadPoint>& pts, int i) {
    const RoadPoint& p = pts[i];
    return p.position + eng::Vec3::up() * p.heightOffset;
}

eng::Vec3 Road::GetTangent(const std::vector<RoadPoint>& pts, int i) {
    return ribbonTangent(static_cast<int>(pts.size()), i, [&](int k) { return GetPoint(pts, k); });
}

RoadMeshData Road::BuildMesh(const std::vector<RoadPoint>& pts) {
    RoadMeshData m;
    const int n = static_cast<int>(pts.size());
    if (n < 2) return m;
    m.positions.reserve(4 * n);
    m.uvs.reserve(4 * n);
    for (int k = 0; k < n; ++k) {
        eng::Vec3 c = GetPoint(pts, k);
        eng::Vec3 r = ribbonRight(GetTangent(pts, k));
        float half = pts[k].width / 2.0f;
        float outer = half + pts[k].shoulderWidth;
        float v = 5.0f * static_cast<float>(k) / static_cast<float>(n - 1);
        m.positions.push_back(c + r * half);
        m.positions.push_back(c - r * half);
        m.positions.push_back(c + r * outer);
        m.positions.push_back(c - r * outer);
        m.uvs.insert(m.uvs.end(), {{0, v}, {1, v}, {0, v}, {1, v}});
    }
    m.indices.reserve(24 * (n - 1));
    for (int k = 0; k < n - 1; ++k) {
        uint32_t b = 4u * static_cast<uint32_t>(k);
        // The triangles (b, b+4, b+1), (b+1, b+4, b+5) and, with the shoulders, (b+2, b+6, b+3),
        // (b+3, b+6, b+7), wound so that they face up.
        m.indices.insert(m.indices.end(), {b, b + 1, b + 4, b + 1, b + 5, b + 4,        // road surface
                                           b + 2, b + 3, b + 6, b + 3, b + 7, b + 6});  // with shoulders
    }
    m.recalculateNormals();
    m.recalculateBounds();
    return m;
}

bool Road::BuildRoad() {
    if (points.size() < 2) return false;
    mesh = BuildMesh(points);
    return true;
}

}  // namespace taxi

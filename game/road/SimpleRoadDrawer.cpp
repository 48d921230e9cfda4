// Flat road ribbon through control points.
#include "game/road/SimpleRoadDrawer.h"

namespace taxi {

// Turns a row of control points into a ribbon mesh. BuildRoad passes the component's points to the
// static BuildMesh, which takes a direction from GetTangent at each point, steps half the width to
// both sides, and joins neighbouring pairs with triangles.
eng::Vec3 SimpleRoadDrawer::GetTangent(const std::vector<eng::Vec3>& pts, int i) {
    return ribbonTangent(static_cast<int>(pts.size()), i, [&](int k) { return pts[k]; });
}

RoadMeshData SimpleRoadDrawer::BuildMesh(const std::vector<eng::Vec3>& pts, float roadWidth,
                                         float textureTiling) {
    RoadMeshData m;
    const int n = static_cast<int>(pts.size());
    if (n < 2) return m;
    for (int k = 0; k < n; ++k) {
        eng::Vec3 r = ribbonRight(GetTangent(pts, k));
        // v follows the point index, not the length along the road: 5 points with a tiling of 5
        // give 0, 1.25, 2.5, 3.75 and 5.
        float v = textureTiling * static_cast<float>(k) / static_cast<float>(n - 1);
        m.positions.push_back(pts[k] + r * (roadWidth / 2.0f));
        m.positions.push_back(pts[k] - r * (roadWidth / 2.0f));
        m.uvs.insert(m.uvs.end(), {{0, v}, {1, v}});
    }
    for (int k = 0; k < n - 1; ++k) {
        uint32_t b = 2u * static_cast<uint32_t>(k);
        // The triangles (2k, 2k+2, 2k+1) and (2k+1, 2k+2, 2k+3), wound so that they face up.
        m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b + 1, b + 3, b + 2});
    }
    m.recalculateNormals();
    m.recalculateBounds();
    return m;
}

bool SimpleRoadDrawer::BuildRoad() {
    // With too few points the mesh of the previous build stays in place.
    if (controlPoints.size() < 2) return false;
    mesh = BuildMesh(controlPoints, roadWidth, textureTiling);
    return true;
}

}  // namespace taxi

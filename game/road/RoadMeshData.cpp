// Normals and bounds of the road builders' meshes.
#include "game/road/RoadMeshData.h"

namespace taxi {

// Derives normals and bounds from the arrays a road builder has filled, so positions and indices
// must be complete before either recalculation.
void RoadMeshData::clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    indices.clear();
    boundsMin = boundsMax = {};
}

void RoadMeshData::recalculateNormals() {
    normals.assign(positions.size(), eng::Vec3{});
    const size_t n = positions.size();
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= n || b >= n || c >= n) continue;
        // Left unnormalized: its length is twice the triangle's area, so a right triangle with
        // legs 2 and 3 weighs 6.
        eng::Vec3 face = eng::Vec3::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (auto& nrm : normals) nrm = nrm.normalized();
}

void RoadMeshData::recalculateBounds() {
    if (positions.empty()) {
        boundsMin = boundsMax = {};
        return;
    }
    // Starting from a real point keeps the origin out of a box that does not reach it.
    boundsMin = boundsMax = positions[0];
    for (const auto& p : positions) {
        boundsMin = eng::Vec3::min(boundsMin, p);
        boundsMax = eng::Vec3::max(boundsMax, p);
    }
}

}  // namespace taxi

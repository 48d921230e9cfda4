// Mesh collider: keeps the triangles it was given, dropping broken ones.
#include "engine/physics/MeshCollider.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace eng {

// Filters a triangle list so that each stored index points to an existing, finite vertex, then
// requests a rebuild. The range tests come first in the condition, so no vertex is read out of
// bounds.
void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    size_t dropped = 0;
    std::vector<uint32_t> good;
    good.reserve(indices.size());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size() || !vertices[a].isFinite() ||
            !vertices[b].isFinite() || !vertices[c].isFinite()) {
            ++dropped;
            continue;
        }
        good.insert(good.end(), {a, b, c});
    }
    // An incomplete last triple counts as one triangle: 7 indices give two triangles and one
    // dropped.
    if (indices.size() % 3 != 0 || dropped)
        log::warning("MeshCollider: dropped " + std::to_string(dropped + (indices.size() % 3 != 0)) +
                     " broken triangle(s)");
    // Unused vertices stay, because removing them would shift the indices.
    vertices_ = std::move(vertices);
    indices_ = std::move(good);
    settingsChanged();
}

}  // namespace eng

// A triangle mesh collider for static geometry (roads, terrain, building shells). Vertices are in
// the object's local frame; indices come in triples. On a moving body the mesh collides as its
// convex hull (queries still test the exact triangles).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

namespace eng {

class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    MeshCollider(const MeshCollider& o) = default;
    ShapeKind kind() const override { return ShapeKind::Mesh; }
    // Indices that are out of range or not a multiple of three are dropped with a log line.
    void setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

private:
    std::vector<Vec3> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace eng

// World-space triangles that a navigation mesh is baked from, each with the area it marks.
// Triangles marked NavAreas::NotWalkable (buildings, walls) carve the mesh and make no polygons.
// Either winding is accepted: a triangle is walkable when it is flat enough, whichever way it faces.
// Boxes are solid: nothing inside a box is walkable (no floor inside a building, none under a
// platform); only a box's top is.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class NavGeometry {
public:
    void addTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int area);
    // Three points a triangle; a trailing incomplete triangle is ignored.
    void addTriangles(const std::vector<Vec3>& points, int area);
    // A solid box of the given size around center, turned by rotation.
    void addBox(const Vec3& center, const Vec3& size, const Quat& rotation, int area);
    // A box of the given local center and size, placed by a local-to-world matrix.
    void addBox(const Mat4& localToWorld, const Vec3& center, const Vec3& size, int area);
    void append(const NavGeometry& other);

    // The inside of a solid: spans whose floor lies in minY..maxY over the convex footprint
    // (x, z corners) are removed from the mesh.
    struct Solid {
        std::vector<Vec2> footprint;  // x, z; convex
        float minY = 0, maxY = 0;
        Vec2 min{}, max{};         // bounds of the footprint
        bool notWalkable = false;  // an obstacle: its top goes too, however low it is
    };
    const std::vector<Solid>& solids() const { return solids_; }
    void clear();

    bool empty() const { return areas_.empty(); }
    int triangleCount() const { return static_cast<int>(areas_.size()); }
    int vertexCount() const { return static_cast<int>(verts_.size() / 3); }
    // x, y, z per vertex.
    const std::vector<float>& vertices() const { return verts_; }
    // Three vertex indices per triangle.
    const std::vector<int>& indices() const { return tris_; }
    // Area index per triangle.
    const std::vector<uint8_t>& areas() const { return areas_; }
    // Bounds of every vertex; false when empty.
    bool bounds(Vec3& min, Vec3& max) const;

private:
    int addVertex(const Vec3& v);
    std::vector<float> verts_;
    std::vector<int> tris_;
    std::vector<uint8_t> areas_;
    std::vector<Solid> solids_;
};

}  // namespace eng

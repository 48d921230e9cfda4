// Query shapes in world space and their exact tests: rays, sphere sweeps (rays against the shape
// grown by the sphere radius), sphere overlaps and closest points. Pure geometry, no Bullet.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/detail/Bvh.h"

namespace eng::detail {

enum class QKind : uint8_t { Box, Sphere, Capsule, Mesh };

// Triangles in a local frame with their own hierarchy.
struct TriMesh {
    std::vector<Vec3> verts;
    std::vector<uint32_t> tris;   // three indices per triangle, in hierarchy order
    std::vector<uint32_t> triId;  // original triangle index per hierarchy slot
    Bvh bvh;
    Aabb bounds;
    void build(const std::vector<Vec3>& v, const std::vector<uint32_t>& idx);
    size_t triangleCount() const { return tris.size() / 3; }
};

struct QShape {
    QKind kind = QKind::Box;
    bool trigger = false;
    uint32_t layerBit = 1;
    uint32_t excludeLayers = 0;                  // the collider's layers it never touches
    Vec3 pos;                                    // centre (box, sphere), origin (mesh), first end (capsule)
    Vec3 p1;                                     // capsule second end
    Vec3 ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};  // rotation columns (box, mesh)
    Vec3 half;                                   // box half extents; sphere/capsule radius in half.x
    const TriMesh* mesh = nullptr;
    void* owner = nullptr;  // the collider record
    void* body = nullptr;   // its body record, null for static geometry
    Aabb bounds;

    void setRotation(const Quat& q) {
        ax = q * Vec3::right();
        ay = q * Vec3::up();
        az = q * Vec3::forward();
    }
    Vec3 toLocal(const Vec3& w) const {
        Vec3 r = w - pos;
        return {Vec3::dot(r, ax), Vec3::dot(r, ay), Vec3::dot(r, az)};
    }
    Vec3 dirToLocal(const Vec3& w) const { return {Vec3::dot(w, ax), Vec3::dot(w, ay), Vec3::dot(w, az)}; }
    Vec3 dirToWorld(const Vec3& l) const { return ax * l.x + ay * l.y + az * l.z; }
    void computeBounds();
};

struct ShapeHit {
    float t = 0.0f;  // distance along the unit direction
    Vec3 normal;     // world, facing the query
    Vec3 point;      // world point on the shape's surface
    int triangle = -1;
};

// Ray (radius 0) or sphere sweep (radius > 0) from o along unit d up to maxT. Shapes that contain
// the start are not hit (meshes are hit from both sides).
bool castShape(const QShape& s, const Vec3& o, const Vec3& d, float maxT, float radius, ShapeHit& out);
bool overlapSphere(const QShape& s, const Vec3& c, float r);
// Closest point on the shape to p (p itself when inside); meshes answer the nearest triangle point.
Vec3 closestPoint(const QShape& s, const Vec3& p);

// Primitive tests (exposed for tests and the capsule sweep). Box tests work in the box's frame:
// centred at the origin with half extents h.
inline Vec3 clampBox(const Vec3& p, const Vec3& h) {
    auto c = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    return {c(p.x, -h.x, h.x), c(p.y, -h.y, h.y), c(p.z, -h.z, h.z)};
}
// inside: the start lies in the box (then no hit).
bool rayBox(const Vec3& o, const Vec3& d, const Vec3& h, float maxT, float& tOut, bool& inside);
// Two-sided; d need not be unit length (t is then in units of d).
bool rayTriangle(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c, float maxT,
                 float& t);
// Two-sided, of the parallelogram c + u*e1 + v*e2, 0 <= u, v <= 1.
bool rayParallelogram(const Vec3& o, const Vec3& d, const Vec3& c, const Vec3& e1, const Vec3& e2, float maxT,
                      float& t);
// Sphere sweeps (radius r) against a box and a triangle; a sphere that starts touching is not hit.
bool sweepBox(const Vec3& o, const Vec3& d, const Vec3& h, float r, float maxT, float& tOut);
bool sweepTriangle(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c, float r,
                   float maxT, float& tOut);
bool raySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float maxT, float& t);
bool rayCapsule(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, float r, float maxT, float& t,
                Vec3& n);
Vec3 closestOnSegment(const Vec3& p, const Vec3& a, const Vec3& b);
Vec3 closestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);

}  // namespace eng::detail

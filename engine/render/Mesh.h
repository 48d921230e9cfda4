// Triangle meshes: vertex positions, normals, colours, texture coordinates and indices, with builders
// for the primitives the city is made of and for arbitrary vertex lists.
// Winding: a triangle is seen from the front when its corners run clockwise on screen; its outward
// normal is cross(b - a, c - a). Primitives are centred on the origin, +Y up.
// Meshes are shared between renderers through std::shared_ptr; after editing the arrays call
// markChanged() so the renderer uploads them again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

// Axis-aligned box; empty until a point is added.
struct Bounds {
    Vec3 min{1e30f, 1e30f, 1e30f};
    Vec3 max{-1e30f, -1e30f, -1e30f};
    bool empty() const { return min.x > max.x; }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    void add(const Vec3& p) {
        min = Vec3::min(min, p);
        max = Vec3::max(max, p);
    }
    void add(const Bounds& b) {
        if (b.empty()) return;
        add(b.min);
        add(b.max);
    }
    bool intersectsSphere(const Vec3& c, float r) const;
    // The box around this box moved by m.
    Bounds transformed(const Mat4& m) const;
};

class Mesh {
public:
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;      // one per position, or empty (computed on upload)
    std::vector<Color> colors;      // one per position, or empty (white)
    std::vector<Vec2> uvs;          // one per position, or empty (0, 0)
    std::vector<uint32_t> indices;  // three per triangle
    std::string name;

    Mesh();
    ~Mesh();
    Mesh(const Mesh& o);
    Mesh& operator=(const Mesh& o);
    Mesh(Mesh&& o) noexcept;
    Mesh& operator=(Mesh&& o) noexcept;

    // Unique for the life of the process; a copy gets its own.
    uint64_t id() const { return id_; }
    uint32_t version() const { return version_; }
    // Call after editing the arrays: bounds are recomputed and the renderer uploads again.
    void markChanged();
    const Bounds& bounds() const { return bounds_; }
    int vertexCount() const { return static_cast<int>(positions.size()); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    // False (with the reason) when indices point outside the vertices or attribute arrays have the
    // wrong length; such a mesh is not drawn. Checked once per change (version and array lengths),
    // not on every call: renderers ask every frame.
    bool valid(std::string* why = nullptr) const;

    // Smooth normals from the triangles (area weighted).
    void recalculateNormals();
    void setColor(const Color& c);
    // Appends other moved by m; normals are turned with m's rotation part, colours multiplied by tint.
    void append(const Mesh& other, const Mat4& m, const Color& tint = Color::white());

    // --- builders ---
    static Mesh box(const Vec3& size = {1, 1, 1}, const Color& c = Color::white());
    // Upright (along Y), centred; capped at both ends.
    static Mesh cylinder(float radius = 0.5f, float height = 2.0f, int segments = 16,
                         const Color& c = Color::white());
    static Mesh sphere(float radius = 0.5f, int segments = 16, int rings = 12,
                       const Color& c = Color::white());
    // Upright; height is the whole length including the two half spheres (at least 2 × radius).
    static Mesh capsule(float radius = 0.5f, float height = 2.0f, int segments = 16, int rings = 8,
                        const Color& c = Color::white());
    // Flat on XZ facing +Y, width along X and depth along Z, split into cells × cells quads.
    static Mesh plane(float width = 10.0f, float depth = 10.0f, int cells = 1,
                      const Color& c = Color::white());
    // Indexed triangles. flat: every triangle gets its own corners and face normal (the low-poly
    // look); otherwise vertices are shared and normals smoothed.
    static Mesh fromTriangles(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices,
                              bool flat = true, const Color& c = Color::white());
    // A triangle soup: every three vertices make one triangle.
    static Mesh fromTriangleList(const std::vector<Vec3>& vertices, const Color& c = Color::white());
    // Flat disc on XZ facing +Y (cheap blob shadows, markers).
    static Mesh disc(float radius = 0.5f, int segments = 20, const Color& c = Color::white());

private:
    struct ValidityCheck {
        bool done = false;
        uint32_t version = 0;
        size_t lengths[5] = {};
        const char* why = nullptr;  // null: valid
    };
    bool checkValid(const char*& why) const;

    uint64_t id_;
    uint32_t version_ = 1;
    Bounds bounds_;
    mutable ValidityCheck checked_;
};

using MeshPtr = std::shared_ptr<Mesh>;
inline MeshPtr makeMesh(Mesh m) { return std::make_shared<Mesh>(std::move(m)); }

// Ids of meshes destroyed since the last call (the renderer frees their buffers).
std::vector<uint64_t> takeDestroyedMeshIds();

}  // namespace eng

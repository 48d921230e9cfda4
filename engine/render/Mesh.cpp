// Mesh bookkeeping (ids, versions, bounds, validity) and the primitive builders.
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace eng {

namespace {

// Gives each mesh an identity, tracks its changes, checks its arrays and builds primitive shapes.
// Ids come from one process-wide counter, and a destroyed mesh leaves its id in a shared list
// until takeDestroyedMeshIds collects it. Edits end in a version bump, which also makes valid()
// run its check again. Most primitives push vertices and triangles through Builder, while
// fromTriangles fills the arrays itself; both finish with markChanged so that the bounds match the
// positions.
std::atomic<uint64_t> gNextMeshId{1};
// The list is created on first use, so a mesh destroyed during static initialisation still finds
// it.
std::vector<uint64_t>& destroyedIds() {
    static std::vector<uint64_t> ids;
    return ids;
}

// Builds triangles facing a wanted direction, whatever order the corners come in.
struct Builder {
    Mesh& m;
    Color c;
    // Pushes to all four vertex arrays at once, which keeps them the same length as checkValid
    // demands, and returns the new vertex's index for use in tri and quad.
    uint32_t vert(const Vec3& p, const Vec3& n, Vec2 uv) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        m.colors.push_back(c);
        return static_cast<uint32_t>(m.positions.size() - 1);
    }
    // Compares the winding normal with outward and swaps the last two corners when they disagree.
    // With corners (0,0,0), (1,0,0), (0,0,1) and outward +Y the cross product is (0,-1,0), the dot
    // product is -1, and the order becomes a, c2, b. The corners must already be in the mesh.
    void tri(uint32_t a, uint32_t b, uint32_t c2, const Vec3& outward) {
        Vec3 n = Vec3::cross(m.positions[b] - m.positions[a], m.positions[c2] - m.positions[a]);
        if (Vec3::dot(n, outward) < 0.0f) std::swap(b, c2);
        m.indices.insert(m.indices.end(), {a, b, c2});
    }
    // The corners must follow the rim, in either direction, because the split runs along the
    // diagonal from a to c2. Corners given in a zigzag would make the two triangles overlap.
    void quad(uint32_t a, uint32_t b, uint32_t c2, uint32_t d, const Vec3& outward) {
        tri(a, b, c2, outward);
        tri(a, c2, d, outward);
    }
};

Vec3 faceNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 n = Vec3::cross(b - a, c - a);
    float l = n.length();
    // A triangle without area has no direction, so it gets up instead of a division by almost
    // zero.
    return l > 1e-12f ? n / l : Vec3::up();
}

}  // namespace

// Adds up the squared distance from the centre to the box, axis by axis; an axis on which the
// centre lies within the box adds nothing. For a box from 0 to 1 on each axis, centre (2, 0.5,
// 0.5) and radius 1, d2 is 1, and a mere touch like this counts as a hit.
bool Bounds::intersectsSphere(const Vec3& c, float r) const {
    if (empty()) return false;
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float v = c[i];
        if (v < min[i])
            d2 += (min[i] - v) * (min[i] - v);
        else if (v > max[i])
            d2 += (v - max[i]) * (v - max[i]);
    }
    return d2 <= r * r;
}

Bounds Bounds::transformed(const Mat4& m) const {
    Bounds out;
    if (empty()) return out;
    // Centre moved, extents taken through the absolute matrix (Arvo's method).
    Vec3 c = m.transformPoint(center());
    // Absolute values make each half size add to the result whatever the sign of the rotation
    // terms. A quarter turn about Y takes extents (1, 2, 3) to (3, 2, 1).
    Vec3 e = extents();
    Vec3 r;
    for (int row = 0; row < 3; ++row)
        r[row] =
            std::fabs(m.at(row, 0)) * e.x + std::fabs(m.at(row, 1)) * e.y + std::fabs(m.at(row, 2)) * e.z;
    out.min = c - r;
    out.max = c + r;
    return out;
}

// Swapping with an empty vector hands over the whole list and clears it in one step, so an id is
// delivered once. The list also holds ids of short-lived temporaries that may never have been
// drawn.
std::vector<uint64_t> takeDestroyedMeshIds() {
    std::vector<uint64_t> out;
    out.swap(destroyedIds());
    return out;
}

Mesh::Mesh() : id_(gNextMeshId++) {}
Mesh::~Mesh() { destroyedIds().push_back(id_); }
// The copy starts with its own id, version 1 and no cached validity result. The bounds can be
// taken over as they are because the positions are the same.
Mesh::Mesh(const Mesh& o)
    : positions(o.positions),
      normals(o.normals),
      colors(o.colors),
      uvs(o.uvs),
      indices(o.indices),
      name(o.name),
      id_(gNextMeshId++),
      bounds_(o.bounds_) {}
// Unlike the copy constructor, assignment keeps this mesh's id and raises its version, so anything
// that remembers the pair of id and version sees changed contents.
Mesh& Mesh::operator=(const Mesh& o) {
    if (this == &o) return *this;
    positions = o.positions;
    normals = o.normals;
    colors = o.colors;
    uvs = o.uvs;
    indices = o.indices;
    name = o.name;
    markChanged();
    return *this;
}
// The arrays move but the id does not: the source keeps its own and reports that one when it is
// destroyed.
Mesh::Mesh(Mesh&& o) noexcept
    : positions(std::move(o.positions)),
      normals(std::move(o.normals)),
      colors(std::move(o.colors)),
      uvs(std::move(o.uvs)),
      indices(std::move(o.indices)),
      name(std::move(o.name)),
      id_(gNextMeshId++),
      bounds_(o.bounds_) {}
Mesh& Mesh::operator=(Mesh&& o) noexcept {
    // Without this test a self-move would move each array onto itself, which may lose its
    // contents.
    if (this == &o) return *this;
    positions = std::move(o.positions);
    normals = std::move(o.normals);
    colors = std::move(o.colors);
    uvs = std::move(o.uvs);
    indices = std::move(o.indices);
    name = std::move(o.name);
    markChanged();
    return *this;
}

void Mesh::markChanged() {
    ++version_;
    // Starting from an empty box lets the bounds shrink as well as grow. This visits every vertex,
    // so call it once after a batch of edits rather than after each one.
    bounds_ = Bounds{};
    for (const Vec3& p : positions) bounds_.add(p);
}

bool Mesh::valid(std::string* why) const {
    const size_t lengths[5] = {positions.size(), normals.size(), colors.size(), uvs.size(), indices.size()};
    ValidityCheck& c = checked_;
    // The lengths catch a push_back made without markChanged. Overwriting an index in place alters
    // neither version nor lengths, so the old answer stands until markChanged is called.
    if (!c.done || c.version != version_ || !std::equal(lengths, lengths + 5, c.lengths)) {
        c.done = true;
        c.version = version_;
        std::copy(lengths, lengths + 5, c.lengths);
        c.why = nullptr;
        checkValid(c.why);
    }
    // The cached reason points to a string literal, so it stays good for as long as the cache
    // does. The caller's string is left untouched when the mesh is valid.
    if (c.why && why) *why = c.why;
    return c.why == nullptr;
}

// Stops at the first broken rule. Normals, colours and texture coordinates may each be empty, and
// a mesh with no vertices and no indices passes.
bool Mesh::checkValid(const char*& why) const {
    auto fail = [&](const char* w) {
        why = w;
        return false;
    };
    size_t n = positions.size();
    if (!normals.empty() && normals.size() != n) return fail("normals do not match the positions");
    if (!colors.empty() && colors.size() != n) return fail("colours do not match the positions");
    if (!uvs.empty() && uvs.size() != n) return fail("texture coordinates do not match the positions");
    if (indices.size() % 3 != 0) return fail("index count is not a multiple of 3");
    for (uint32_t i : indices)
        if (i >= n) return fail("an index points past the vertices");
    for (const Vec3& p : positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return fail("a position is not finite");
    return true;
}

void Mesh::recalculateNormals() {
    normals.assign(positions.size(), Vec3{});
    // Triangles with an index out of range and leftover indices at the end are skipped, so this
    // can run on a mesh that has not been checked.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // The cross product is twice the triangle's area long: an area of 2 adds a vector of
        // length 4, an area of 0.5 one of length 1, so large faces pull the shared normal harder.
        Vec3 n = Vec3::cross(positions[b] - positions[a], positions[c] - positions[a]);  // area weighted
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) {
        float l = n.length();
        // Vertices that no triangle uses, or whose face normals cancel out, end up pointing up.
        n = l > 1e-12f ? n / l : Vec3::up();
    }
    // The positions have not moved, so a version bump is enough and the bounds stay.
    ++version_;
}

void Mesh::setColor(const Color& c) {
    colors.assign(positions.size(), c);
    ++version_;
}

void Mesh::append(const Mesh& o, const Mat4& m, const Color& tint) {
    uint32_t base = static_cast<uint32_t>(positions.size());
    Mat4 nm = m.inverse();  // normals go through the inverse transpose
    // Two empty arrays count as matching, which lets a new mesh take its first piece.
    bool hadNormals = normals.size() == positions.size();
    if (!hadNormals && !positions.empty()) return;  // mixing would misalign the arrays
    std::vector<Vec3> srcNormals;
    const std::vector<Vec3>* on = &o.normals;
    if (o.normals.size() != o.positions.size()) {
        // The source is const, so missing normals are worked out on a temporary copy.
        Mesh tmp = o;
        tmp.recalculateNormals();
        srcNormals = tmp.normals;
        on = &srcNormals;
    }
    for (size_t i = 0; i < o.positions.size(); ++i) {
        positions.push_back(m.transformPoint(o.positions[i]));
        const Vec3& n = (*on)[i];
        // Reading nm with row and column exchanged applies the transpose. Under a scale of (2,1,1)
        // the normal (0.707, 0.707, 0) becomes (0.354, 0.707, 0), then (0.447, 0.894, 0) at unit
        // length, which is still square to the stretched surface; m itself would tilt it the wrong
        // way.
        Vec3 t{nm.at(0, 0) * n.x + nm.at(1, 0) * n.y + nm.at(2, 0) * n.z,
               nm.at(0, 1) * n.x + nm.at(1, 1) * n.y + nm.at(2, 1) * n.z,
               nm.at(0, 2) * n.x + nm.at(1, 2) * n.y + nm.at(2, 2) * n.z};
        float l = t.length();
        normals.push_back(l > 1e-12f ? t / l : Vec3::up());
        Color c = i < o.colors.size() ? o.colors[i] : Color::white();
        colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
        uvs.push_back(i < o.uvs.size() ? o.uvs[i] : Vec2{});
    }
    // A mirroring transform turns the winding inside out.
    float det = m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
                m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
                m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
    // The source's indices count from its own first vertex, so they are shifted by base: with 24
    // vertices already present, index 3 becomes 27.
    for (size_t t = 0; t + 2 < o.indices.size(); t += 3) {
        uint32_t a = o.indices[t] + base, b = o.indices[t + 1] + base, c = o.indices[t + 2] + base;
        // A scale of (-1,1,1) gives a determinant of -1. Swapping two corners keeps cross(b - a, c
        // - a) on the same side as the transformed normals.
        if (det < 0) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    // Grow the bounds by the new part only: batches append thousands of pieces.
    for (size_t i = base; i < positions.size(); ++i) bounds_.add(positions[i]);
    ++version_;
}

// Each face has four vertices of its own, 24 in all, because corners shared between faces could
// not carry a separate flat normal for each.
Mesh Mesh::box(const Vec3& size, const Color& c) {
    Mesh m;
    m.name = "box";
    Builder b{m, c};
    Vec3 h = size * 0.5f;
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : axes) {
        // Two axes spanning the face.
        Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        // For the +X face u is +Y and v is +Z. With size (2, 4, 6) the face centre is (1, 0, 0)
        // and its corners lie at (1, ±2, ±3).
        Vec3 v = Vec3::cross(n, u);
        Vec3 centre = Vec3::scale(n, h);
        Vec3 hu = Vec3::scale(u, h), hv = Vec3::scale(v, h);
        uint32_t i0 = b.vert(centre - hu - hv, n, {0, 0});
        uint32_t i1 = b.vert(centre + hu - hv, n, {1, 0});
        uint32_t i2 = b.vert(centre + hu + hv, n, {1, 1});
        uint32_t i3 = b.vert(centre - hu + hv, n, {0, 1});
        b.quad(i0, i1, i2, i3, n);
    }
    m.markChanged();
    return m;
}

Mesh Mesh::cylinder(float radius, float height, int segments, const Color& c) {
    Mesh m;
    m.name = "cylinder";
    Builder b{m, c};
    segments = std::max(3, segments);
    float hy = height * 0.5f;
    // One column more than there are segments: the last repeats the first position with u = 1.
    // Sharing column 0 instead would run the texture backwards across the final segment.
    for (int i = 0; i <= segments; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        Vec3 n{std::sin(a), 0, std::cos(a)};
        float u = static_cast<float>(i) / static_cast<float>(segments);
        b.vert(n * radius + Vec3{0, -hy, 0}, n, {u, 0});
        b.vert(n * radius + Vec3{0, hy, 0}, n, {u, 1});
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t a0 = 2 * i, a1 = 2 * i + 1, b0 = 2 * i + 2, b1 = 2 * i + 3;
        // The angle half a segment on points straight out of the middle of this side, which gives
        // quad a clear outward direction.
        float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
        b.quad(a0, b0, b1, a1, {std::sin(a), 0, std::cos(a)});
    }
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? hy : -hy;
        Vec3 n{0, cap ? 1.0f : -1.0f, 0};
        // Caps get their own vertices, since the rim needs a vertical normal here and a sideways
        // one on the wall.
        uint32_t centre = b.vert({0, y, 0}, n, {0.5f, 0.5f});
        uint32_t first = static_cast<uint32_t>(m.positions.size());
        for (int i = 0; i < segments; ++i) {
            float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            b.vert({std::sin(a) * radius, y, std::cos(a) * radius}, n,
                   {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
        }
        // The remainder closes the fan: with 16 segments the last triangle joins rim vertices 15
        // and 0.
        for (int i = 0; i < segments; ++i) b.tri(centre, first + i, first + (i + 1) % segments, n);
    }
    m.markChanged();
    return m;
}

namespace {
// Latitude rows of a sphere of radius r; with offset > 0 the upper half is raised and the lower half
// lowered by offset and the equator row doubled, which makes a capsule.
Mesh roundShape(float r, float offset, int segments, int rings, const Color& c, const char* name) {
    Mesh m;
    m.name = name;
    Builder b{m, c};
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    // An even count puts a row exactly on the equator, where the capsule is split: 5 rings become
    // 6 and eq is 3.
    if (rings % 2) ++rings;
    int eq = rings / 2;
    int cols = segments + 1;
    int rows = 0;
    for (int j = 0; j <= rings; ++j) {
        int copies = (offset > 0.0f && j == eq) ? 2 : 1;
        for (int k = 0; k < copies; ++k) {
            float theta = kPi * static_cast<float>(j) / static_cast<float>(rings);  // 0 at the top
            float y = std::cos(theta), s = std::sin(theta);
            // The first equator row moves up with the upper half and the second moves down with
            // the lower, so the quads between them form the capsule's straight wall.
            bool upper = j < eq || (j == eq && k == 0);
            float shift = upper ? offset : -offset;
            for (int i = 0; i <= segments; ++i) {
                float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
                Vec3 n{s * std::sin(a), y, s * std::cos(a)};
                b.vert(n * r + Vec3{0, shift, 0}, n,
                       {static_cast<float>(i) / static_cast<float>(segments),
                        1.0f - static_cast<float>(j) / static_cast<float>(rings)});
            }
            ++rows;
        }
    }
    // Counts the rows really built, not rings: a capsule with 8 rings has 10 rows because of the
    // doubled equator.
    for (int j = 0; j + 1 < rows; ++j)
        for (int i = 0; i < segments; ++i) {
            uint32_t a = j * cols + i, bb = j * cols + i + 1, cc = (j + 1) * cols + i + 1,
                     d = (j + 1) * cols + i;
            // The sum of the four corner normals points out of the surface, which is all that tri
            // needs to settle the winding.
            Vec3 out = m.normals[a] + m.normals[bb] + m.normals[cc] + m.normals[d];
            // Rows at the poles collapse to a point; keep only the triangle with area.
            if (j == 0)
                b.tri(a, cc, d, out);
            else if (j == rows - 2)
                b.tri(a, bb, cc, out);
            else
                b.quad(a, bb, cc, d, out);
        }
    m.markChanged();
    return m;
}
}  // namespace

Mesh Mesh::sphere(float radius, int segments, int rings, const Color& c) {
    return roundShape(radius, 0.0f, segments, rings, c, "sphere");
}

Mesh Mesh::capsule(float radius, float height, int segments, int rings, const Color& c) {
    // The straight part on each side of the middle: radius 0.5 and height 2 give 0.5, while height
    // 0.6 gives -0.2, which is clamped to 0 and leaves a plain sphere.
    float half = std::max(0.0f, height * 0.5f - radius);
    if (half <= 0.0f) return roundShape(radius, 0.0f, segments, rings, c, "capsule");
    return roundShape(radius, half, segments, rings, c, "capsule");
}

Mesh Mesh::plane(float width, float depth, int cells, const Color& c) {
    Mesh m;
    m.name = "plane";
    Builder b{m, c};
    cells = std::max(1, cells);
    Vec3 up{0, 1, 0};
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(cells),
                  v = static_cast<float>(j) / static_cast<float>(cells);
            b.vert({(u - 0.5f) * width, 0, (v - 0.5f) * depth}, up, {u, v});
        }
    int cols = cells + 1;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i)
            b.quad(j * cols + i, j * cols + i + 1, (j + 1) * cols + i + 1, (j + 1) * cols + i, up);
    m.markChanged();
    return m;
}

Mesh Mesh::disc(float radius, int segments, const Color& c) {
    Mesh m;
    m.name = "disc";
    Builder b{m, c};
    segments = std::max(3, segments);
    Vec3 up{0, 1, 0};
    uint32_t centre = b.vert({0, 0, 0}, up, {0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        b.vert({std::sin(a) * radius, 0, std::cos(a) * radius}, up,
               {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    // Vertex 0 is the centre, so the rim starts at 1; with 20 segments the last triangle is 0, 20,
    // 1 before winding.
    for (int i = 0; i < segments; ++i) b.tri(centre, 1 + i, 1 + (i + 1) % segments, up);
    m.markChanged();
    return m;
}

Mesh Mesh::fromTriangles(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& idx, bool flat,
                         const Color& c) {
    Mesh m;
    m.name = "triangles";
    // Drops an incomplete last triangle: 8 indices leave 6 usable.
    size_t usable = idx.size() - idx.size() % 3;
    if (flat) {
        for (size_t t = 0; t < usable; t += 3) {
            if (idx[t] >= vertices.size() || idx[t + 1] >= vertices.size() || idx[t + 2] >= vertices.size())
                continue;
            const Vec3 &a = vertices[idx[t]], &b = vertices[idx[t + 1]], &cc = vertices[idx[t + 2]];
            // The caller's corner order is kept, so it decides which side is the front, unlike in
            // the Builder shapes.
            Vec3 n = faceNormal(a, b, cc);
            for (const Vec3* p : {&a, &b, &cc}) {
                m.positions.push_back(*p);
                m.normals.push_back(n);
                m.colors.push_back(c);
                m.uvs.push_back({p->x, p->z});
                m.indices.push_back(static_cast<uint32_t>(m.positions.size() - 1));
            }
        }
    } else {
        // All vertices are kept, even unused ones, so the caller's indices remain correct without
        // renumbering.
        m.positions = vertices;
        m.colors.assign(vertices.size(), c);
        for (const Vec3& p : vertices) m.uvs.push_back({p.x, p.z});
        for (size_t t = 0; t < usable; t += 3)
            if (idx[t] < vertices.size() && idx[t + 1] < vertices.size() && idx[t + 2] < vertices.size())
                m.indices.insert(m.indices.end(), {idx[t], idx[t + 1], idx[t + 2]});
        // Must come after the indices are filled in, because the normals are summed from the
        // triangles.
        m.recalculateNormals();
    }
    m.markChanged();
    return m;
}

Mesh Mesh::fromTriangleList(const std::vector<Vec3>& vertices, const Color& c) {
    // Numbers the vertices 0, 1, 2 and so on, leaving out one or two left over at the end: 7
    // vertices give 6 indices.
    std::vector<uint32_t> idx(vertices.size() - vertices.size() % 3);
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint32_t>(i);
    return fromTriangles(vertices, idx, true, c);
}

}  // namespace eng

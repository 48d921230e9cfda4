// Triangle soup input for baking navigation meshes.
#include "engine/nav/NavGeometry.h"

#include <algorithm>

#include "engine/nav/NavAreas.h"

namespace eng {
namespace {
// Collects world-space triangles into flat arrays (three coordinates per vertex, three indices and
// one area per triangle) and keeps a separate list of solids for volumes nothing may walk inside.
// Both box overloads end in the matrix one, which feeds its faces through addTriangle and then
// reduces its corners to a convex x, z footprint. Triangles do not share vertices, so the arrays
// grow in step.
float cross2(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Convex hull (monotone chain), counter-clockwise.
std::vector<Vec2> convexHull(std::vector<Vec2> p) {
    // The chain needs points ordered by x, then y. Fewer than three come back as they are, which
    // addBox rejects as a footprint.
    std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) return p;
    std::vector<Vec2> h(p.size() * 2);
    size_t k = 0;
    // Lower hull. Popping on zero as well drops duplicates and collinear points: for (0,0), (1,0),
    // (2,0) the cross product is 0, so the middle one goes.
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross2(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // Upper hull, walked backwards; t keeps the loop from popping points of the finished lower
    // hull.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross2(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The walk ends on the starting point again, so the last entry is dropped.
    h.resize(k - 1);
    return h;
}
}  // namespace

int NavGeometry::addVertex(const Vec3& v) {
    int i = vertexCount();
    verts_.push_back(v.x);
    verts_.push_back(v.y);
    verts_.push_back(v.z);
    return i;
}

void NavGeometry::addTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int area) {
    // Checked before any vertex is stored, so a rejected triangle leaves no orphan vertices.
    if (!a.isFinite() || !b.isFinite() || !c.isFinite()) return;
    if (area < 0 || area >= kMaxNavAreas) area = NavAreas::Walkable;
    int ia = addVertex(a), ib = addVertex(b), ic = addVertex(c);
    tris_.push_back(ia);
    tris_.push_back(ib);
    tris_.push_back(ic);
    areas_.push_back(static_cast<uint8_t>(area));
}

void NavGeometry::addTriangles(const std::vector<Vec3>& p, int area) {
    for (size_t i = 0; i + 2 < p.size(); i += 3) addTriangle(p[i], p[i + 1], p[i + 2], area);
}

void NavGeometry::addBox(const Vec3& center, const Vec3& size, const Quat& rotation, int area) {
    addBox(Mat4::trs(center, rotation, Vec3::one()), Vec3::zero(), size, area);
}

void NavGeometry::addBox(const Mat4& m, const Vec3& center, const Vec3& size, int area) {
    // Written as a negated test so that NaN sizes are rejected too.
    if (!(size.x > 0 && size.y >= 0 && size.z > 0)) return;
    Vec3 h = size * 0.5f;
    Vec3 c[8];
    for (int i = 0; i < 8; ++i) {
        Vec3 local{center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
                   center.z + ((i & 4) ? h.z : -h.z)};
        c[i] = m.transformPoint(local);
    }
    // With no height, corners 2, 3, 6 and 7 coincide with 0, 1, 4 and 5, so two triangles suffice
    // and no solid is recorded.
    if (size.y <= 0) {  // a flat rectangle
        addTriangle(c[0], c[4], c[5], area);
        addTriangle(c[0], c[5], c[1], area);
        return;
    }
    // Corner i: bit0 = +x, bit1 = +y, bit2 = +z. Faces wound to face outward. No bottom face: it
    // never carries anything walkable, and the inside is removed as a solid below.
    static const int faces[5][4] = {
        {2, 6, 7, 3},  // top
        {0, 4, 6, 2},  // -x
        {1, 3, 7, 5},  // +x
        {0, 2, 3, 1},  // -z
        {4, 5, 7, 6},  // +z
    };
    for (auto& f : faces) {
        addTriangle(c[f[0]], c[f[1]], c[f[2]], area);
        addTriangle(c[f[0]], c[f[2]], c[f[3]], area);
    }
    Solid solid;
    std::vector<Vec2> pts;
    solid.minY = solid.maxY = c[0].y;
    for (const Vec3& p : c) {
        pts.push_back({p.x, p.z});
        solid.minY = std::min(solid.minY, p.y);
        solid.maxY = std::max(solid.maxY, p.y);
    }
    solid.footprint = convexHull(pts);
    solid.notWalkable = area == NavAreas::NotWalkable;
    // A box whose footprint collapses to a line keeps its triangles but gets no solid.
    if (solid.footprint.size() < 3) return;
    solid.min = solid.max = solid.footprint[0];
    for (Vec2 p : solid.footprint) {
        solid.min = {std::min(solid.min.x, p.x), std::min(solid.min.y, p.y)};
        solid.max = {std::max(solid.max.x, p.x), std::max(solid.max.y, p.y)};
    }
    solids_.push_back(std::move(solid));
}

void NavGeometry::append(const NavGeometry& o) {
    // Taken before the vertices are inserted: with 24 vertices present, the other's index 2
    // becomes 26.
    int base = vertexCount();
    verts_.insert(verts_.end(), o.verts_.begin(), o.verts_.end());
    for (int i : o.tris_) tris_.push_back(base + i);
    areas_.insert(areas_.end(), o.areas_.begin(), o.areas_.end());
    solids_.insert(solids_.end(), o.solids_.begin(), o.solids_.end());
}

void NavGeometry::clear() {
    verts_.clear();
    tris_.clear();
    areas_.clear();
    solids_.clear();
}

bool NavGeometry::bounds(Vec3& mn, Vec3& mx) const {
    if (verts_.empty()) return false;
    mn = mx = Vec3{verts_[0], verts_[1], verts_[2]};
    for (size_t i = 0; i < verts_.size(); i += 3) {
        Vec3 v{verts_[i], verts_[i + 1], verts_[i + 2]};
        mn = Vec3::min(mn, v);
        mx = Vec3::max(mx, v);
    }
    return true;
}

}  // namespace eng

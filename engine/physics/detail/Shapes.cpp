// Exact ray, sphere-sweep, overlap and closest-point tests of the query shapes.
#include "engine/physics/detail/Shapes.h"

#include <algorithm>
#include <cmath>

namespace eng::detail {

namespace {

inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// Slab test of a box centred at the origin. inside: the start lies in the box.
bool rayBox(const Vec3& o, const Vec3& d, const Vec3& h, float maxT, float& tOut, bool& inside) {
    // tmin is the latest entry into the three slabs and tmax the earliest exit; the ray is in the
    // box between them. From (-5,0,0) along +x with half size 1, the x slab gives 4 and 6, so the
    // hit is at 4.
    float tmin = -__builtin_inff(), tmax = __builtin_inff();
    inside = false;
    for (int a = 0; a < 3; ++a) {
        float da = d[a], oa = o[a], ha = h[a];
        // Nearly parallel to this pair of faces: dividing would be useless, so the start either
        // lies between them or the box is missed.
        if (std::fabs(da) < 1e-12f) {
            if (oa < -ha || oa > ha) return false;
            continue;
        }
        float inv = 1.0f / da;
        float t1 = (-ha - oa) * inv, t2 = (ha - oa) * inv;
        // A negative direction reaches the upper face first, so near and far change places.
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) tmin = t1;
        if (t2 < tmax) tmax = t2;
        if (tmin > tmax) return false;
    }
    if (tmax < 0.0f) return false;
    // Entry lies behind the start and exit ahead of it. This returns false like a miss, so a
    // caller that cares has to look at inside, as sweepBox does.
    if (tmin < 0.0f) {
        inside = true;
        return false;
    }
    if (tmin > maxT) return false;
    tOut = tmin;
    return true;
}

namespace {

// Two-sided ray test of the patch a + u*e1 + v*e2 (Moller-Trumbore): a triangle (u + v <= 1) or a
// parallelogram (u, v <= 1).
template <bool Triangle>
bool rayPatch(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& e1, const Vec3& e2, float maxT,
              float& t) {
    // Solves for the hit's coordinates u and v along the two edges and its distance together. The
    // sign of det depends on the side the ray comes from and is not tested, which makes the patch
    // two-sided. A det near zero means a ray parallel to the patch or a patch without area.
    Vec3 p = Vec3::cross(d, e2);
    float det = Vec3::dot(e1, p);
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    Vec3 s = o - a;
    float u = Vec3::dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    Vec3 q = Vec3::cross(s, e1);
    float v = Vec3::dot(d, q) * inv;
    // u = 0.7 with v = 0.6 lies in the parallelogram but, with a sum of 1.3, outside the triangle.
    if (v < 0.0f || (Triangle ? u + v : v) > 1.0f) return false;
    float tt = Vec3::dot(e2, q) * inv;
    if (tt < 0.0f || tt > maxT) return false;
    t = tt;
    return true;
}

}  // namespace

bool rayTriangle(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c, float maxT,
                 float& t) {
    return rayPatch<true>(o, d, a, b - a, c - a, maxT, t);
}

bool rayParallelogram(const Vec3& o, const Vec3& d, const Vec3& c, const Vec3& e1, const Vec3& e2, float maxT,
                      float& t) {
    return rayPatch<false>(o, d, c, e1, e2, maxT, t);
}

// Sphere sweep against a box (local frame): a ray against the box grown by r with rounded edges.
bool sweepBox(const Vec3& o, const Vec3& d, const Vec3& h, float r, float maxT, float& tOut) {
    // The fully grown box encloses the rounded one, so missing it from outside settles the sweep
    // as a miss.
    Vec3 hr = h + Vec3(r, r, r);
    float t;
    bool inside;
    if (rayBox(o, d, hr, maxT, t, inside)) {
        Vec3 p = o + d * t;
        // Counts the axes on which the entry point lies beyond the original box. With half size 1
        // and r = 0.5, (-1.5, 0.2, 0) counts 1 and is on a flat face, where both boxes agree.
        // (-1.5, 1.2, 0) counts 2 and is near an edge, where the grown box sticks out.
        int out = (std::fabs(p.x) > h.x) + (std::fabs(p.y) > h.y) + (std::fabs(p.z) > h.z);
        if (out <= 1) {
            tOut = t;
            return true;
        }
    } else if (!inside) {
        return false;
    } else {
        // Inside the grown box is not yet touching: a start at (1.4, 1.4, 0) with the same sizes
        // has squared distance 0.32 to the box, more than 0.25, and the sweep goes on.
        Vec3 q = clampBox(o, h);
        if ((o - q).sqrLength() <= r * r) return false;  // starts overlapping: not reported
    }
    // Edge or corner region: the rounded box is the union of three face-grown boxes and twelve
    // edge capsules; the first entry is the nearest entry of the parts.
    float best = __builtin_inff();
    bool found = false;
    for (int a = 0; a < 3; ++a) {
        Vec3 ha = h;
        // Growing one axis at a time gives the flat faces without the square edges.
        ha[a] += r;
        if (rayBox(o, d, ha, maxT, t, inside) && t < best) {
            best = t;
            found = true;
        }
    }
    for (int a = 0; a < 3; ++a) {
        // Axis a runs along the edge while the signs of b and c choose one of its four parallel
        // edges. The round ends of the capsules also cover the box's corners.
        int b = (a + 1) % 3, c = (a + 2) % 3;
        for (int sb = -1; sb <= 1; sb += 2)
            for (int sc = -1; sc <= 1; sc += 2) {
                Vec3 p0, p1;
                p0[a] = -h[a];
                p1[a] = h[a];
                p0[b] = p1[b] = sb * h[b];
                p0[c] = p1[c] = sc * h[c];
                Vec3 n;
                // Passing the nearest hit so far as the limit lets later capsules give up early.
                if (rayCapsule(o, d, p0, p1, r, std::min(maxT, best), t, n) && t < best) {
                    best = t;
                    found = true;
                }
            }
    }
    if (found) tOut = best;
    return found;
}

// Sphere sweep against a triangle: two offset faces and three edge capsules.
bool sweepTriangle(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c, float r,
                   float maxT, float& tOut) {
    if (r <= 0.0f) return rayTriangle(o, d, a, b, c, maxT, tOut);
    Vec3 n = Vec3::cross(b - a, c - a);
    float nl = n.length();
    // A triangle without area has no normal to offset its faces along, so it is passed over.
    if (nl < 1e-12f) return false;
    n /= nl;
    // A sphere that already overlaps the triangle is not reported, in line with sweepBox. Exact
    // contact is let through to the tests below.
    if ((closestOnTriangle(o, a, b, c) - o).sqrLength() < r * r) return false;
    float best = __builtin_inff(), t;
    bool found = false;
    for (float s : {1.0f, -1.0f}) {
        // The sphere's centre meets the face when it is r away from the plane, so the triangle is
        // moved by r to either side and hit with a plain ray.
        Vec3 off = n * (r * s);
        if (rayTriangle(o, d, a + off, b + off, c + off, maxT, t) && t < best) {
            best = t;
            found = true;
        }
    }
    const Vec3* v[3] = {&a, &b, &c};
    for (int e = 0; e < 3; ++e) {
        Vec3 nn;
        // The index wraps round, so the third edge runs from c back to a. These capsules cover the
        // rim that the two moved faces leave open.
        if (rayCapsule(o, d, *v[e], *v[(e + 1) % 3], r, std::min(maxT, best), t, nn) && t < best) {
            best = t;
            found = true;
        }
    }
    if (found) tOut = best;
    return found;
}

// Needs a unit direction, as the quadratic is solved with a leading factor of 1. From (-5,0,0)
// along +x against a unit sphere at the origin, b = -5 and cc = 24, so disc = 1 and t = 5 - 1 = 4.
bool raySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float maxT, float& t) {
    Vec3 m = o - c;
    float b = Vec3::dot(m, d);
    float cc = Vec3::dot(m, m) - r * r;
    if (cc <= 0.0f) return false;  // starts inside
    // Outside and moving away from the centre, so there is nothing ahead.
    if (b > 0.0f) return false;
    float disc = b * b - cc;
    if (disc < 0.0f) return false;
    float tt = -b - std::sqrt(disc);
    // Rounding can push a start that almost touches slightly below zero; it counts as a hit at 0.
    if (tt < 0.0f) tt = 0.0f;
    if (tt > maxT) return false;
    t = tt;
    return true;
}

Vec3 closestOnSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    Vec3 ab = b - a;
    float l2 = Vec3::dot(ab, ab);
    // A segment of almost no length is treated as the point a, which avoids a division by zero.
    if (l2 < 1e-20f) return a;
    float s = clampf(Vec3::dot(p - a, ab) / l2, 0.0f, 1.0f);
    return a + ab * s;
}

// The nearest of the cylinder wall and the two end spheres. t and n are written on success alone,
// and n points from the axis towards the hit.
bool rayCapsule(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, float r, float maxT, float& t,
                Vec3& n) {
    Vec3 ab = b - a;
    float len = ab.length();
    Vec3 q0 = closestOnSegment(o, a, b);
    if ((o - q0).sqrLength() <= r * r) return false;  // starts inside
    float best = __builtin_inff();
    if (len > 1e-10f) {
        Vec3 u = ab / len;
        Vec3 ao = o - a;
        float du = Vec3::dot(d, u), ou = Vec3::dot(ao, u);
        // Removing the parts along the axis leaves a ray against a circle. The quadratic is
        // written with half its middle term, so no factors of 2 and 4 appear below.
        Vec3 dp = d - u * du, op = ao - u * ou;
        float A = Vec3::dot(dp, dp), B = Vec3::dot(op, dp), C = Vec3::dot(op, op) - r * r;
        // A ray along the axis cannot enter through the wall, which leaves the end spheres.
        if (A > 1e-12f) {
            float disc = B * B - A * C;
            if (disc >= 0.0f) {
                float tt = (-B - std::sqrt(disc)) / A;
                if (tt >= 0.0f) {
                    // Position of the hit along the axis. Beyond the two ends it belongs to the
                    // endless cylinder and not to the capsule, so the spheres decide there.
                    float s = ou + tt * du;
                    if (s >= 0.0f && s <= len) best = tt;
                }
            }
        }
    }
    float ts;
    if (raySphere(o, d, a, r, maxT, ts) && ts < best) best = ts;
    if (raySphere(o, d, b, r, maxT, ts) && ts < best) best = ts;
    if (!(best <= maxT)) return false;
    t = best;
    Vec3 p = o + d * t;
    n = (p - closestOnSegment(p, a, b)).normalized();
    return true;
}

// Sorts the point into the region of a corner, an edge or the inside, from its projections on ab
// and ac seen from each corner. The order matters: the edge formulas rely on the corner cases
// having returned.
Vec3 closestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = Vec3::dot(ab, ap), d2 = Vec3::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    Vec3 bp = p - b;
    float d3 = Vec3::dot(ab, bp), d4 = Vec3::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    // The fraction along ab comes from the projections at its two ends. With ab of length 4 and p
    // beside the point 1 from a, d1 = 4 and d3 = -12, giving 4 / 16 = 0.25.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    Vec3 cp = p - c;
    float d5 = Vec3::dot(ab, cp), d6 = Vec3::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Inside region: the three areas, divided by their sum, are the weights of the corners.
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Builds the hierarchy over the triangles' boxes and then stores the triangles in its leaf order,
// so that a leaf's slots index tris directly. Vertices keep their order. Indices left over after
// the last full triple are ignored.
void TriMesh::build(const std::vector<Vec3>& v, const std::vector<uint32_t>& idx) {
    verts = v;
    size_t n = idx.size() / 3;
    std::vector<Aabb> boxes(n);
    bounds = Aabb{};
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) boxes[i].grow(v[idx[i * 3 + k]]);
        bounds.grow(boxes[i]);
    }
    bvh.build(boxes);
    tris.resize(n * 3);
    triId.resize(n);
    for (size_t s = 0; s < n; ++s) {
        // If order()[0] is 7, slot 0 holds the caller's triangle 7, and triId[0] leads back to it
        // when a hit is reported.
        uint32_t src = bvh.order()[s];
        triId[s] = src;
        for (int k = 0; k < 3; ++k) tris[s * 3 + k] = idx[src * 3 + k];
    }
}

// Has to be run again whenever the shape's position, axes or size change, since the queries reject
// shapes by these bounds first.
void QShape::computeBounds() {
    bounds = Aabb{};
    switch (kind) {
        case QKind::Box: {
            // Each world axis adds up the reach of the three turned half sizes. A box of half size
            // 1 turned by 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x.
            Vec3 e{std::fabs(ax.x) * half.x + std::fabs(ay.x) * half.y + std::fabs(az.x) * half.z,
                   std::fabs(ax.y) * half.x + std::fabs(ay.y) * half.y + std::fabs(az.y) * half.z,
                   std::fabs(ax.z) * half.x + std::fabs(ay.z) * half.y + std::fabs(az.z) * half.z};
            bounds.min = pos - e;
            bounds.max = pos + e;
            break;
        }
        case QKind::Sphere:
            // For spheres and capsules half.x is the radius.
            bounds.min = pos - Vec3(half.x, half.x, half.x);
            bounds.max = pos + Vec3(half.x, half.x, half.x);
            break;
        case QKind::Capsule:
            bounds.min = Vec3::min(pos, p1) - Vec3(half.x, half.x, half.x);
            bounds.max = Vec3::max(pos, p1) + Vec3(half.x, half.x, half.x);
            break;
        case QKind::Mesh: {
            // Without triangles the mesh's own bounds enclose nothing, so the shape shrinks to a
            // point at its position.
            if (!mesh || mesh->tris.empty()) {
                bounds.min = bounds.max = pos;
                break;
            }
            // The mesh's local box is turned as a whole, so the result encloses the mesh but may
            // be looser than a box fitted to the turned vertices.
            Vec3 c = mesh->bounds.center(), h = (mesh->bounds.max - mesh->bounds.min) * 0.5f;
            Vec3 wc = pos + dirToWorld(c);
            Vec3 e{std::fabs(ax.x) * h.x + std::fabs(ay.x) * h.y + std::fabs(az.x) * h.z,
                   std::fabs(ax.y) * h.x + std::fabs(ay.y) * h.y + std::fabs(az.y) * h.z,
                   std::fabs(ax.z) * h.x + std::fabs(ay.z) * h.y + std::fabs(az.z) * h.z};
            bounds.min = wc - e;
            bounds.max = wc + e;
            break;
        }
    }
}

// Casts a sphere of the given radius, or a ray when it is 0, against one shape. out.t is the
// distance travelled by the centre, while out.point lies on the shape. d must have unit length,
// and out is written on a hit alone.
bool castShape(const QShape& s, const Vec3& o, const Vec3& d, float maxT, float radius, ShapeHit& out) {
    float t;
    switch (s.kind) {
        case QKind::Sphere: {
            if (!raySphere(o, d, s.pos, s.half.x + radius, maxT, t)) return false;
            Vec3 c = o + d * t;
            Vec3 n = (c - s.pos).normalized();
            out.t = t;
            out.normal = n;
            // With a shape radius of 1 and a cast radius of 0.5 the centre stops 1.5 from s.pos,
            // while the contact lies 1 from it.
            out.point = s.pos + n * s.half.x;
            out.triangle = -1;
            return true;
        }
        case QKind::Capsule: {
            Vec3 n;
            if (!rayCapsule(o, d, s.pos, s.p1, s.half.x + radius, maxT, t, n)) return false;
            Vec3 c = o + d * t;
            out.t = t;
            out.normal = n;
            out.point = c - n * radius;
            out.triangle = -1;
            return true;
        }
        case QKind::Box: {
            Vec3 lo = s.toLocal(o), ld = s.dirToLocal(d);
            if (radius <= 0.0f) {
                bool inside;
                if (!rayBox(lo, ld, s.half, maxT, t, inside)) return false;
                Vec3 p = lo + ld * t;
                // Face normal: the axis where the hit point lies on the box surface.
                Vec3 rel{std::fabs(p.x) / std::max(s.half.x, 1e-12f),
                         std::fabs(p.y) / std::max(s.half.y, 1e-12f),
                         std::fabs(p.z) / std::max(s.half.z, 1e-12f)};
                // Dividing by the half sizes makes the entry axis the largest, at about 1. For
                // half size (2,1,1) and the point (-2, 0.5, 0) the ratios are 1, 0.5 and 0, so the
                // x face is chosen.
                int ax = rel.x > rel.y ? (rel.x > rel.z ? 0 : 2) : (rel.y > rel.z ? 1 : 2);
                Vec3 nl;
                // The face that was entered looks against the ray.
                nl[ax] = ld[ax] > 0.0f ? -1.0f : 1.0f;
                out.t = t;
                out.normal = s.dirToWorld(nl);
                out.point = o + d * t;
                out.triangle = -1;
                return true;
            }
            if (!sweepBox(lo, ld, s.half, radius, maxT, t)) return false;
            Vec3 c = lo + ld * t;
            Vec3 q = clampBox(c, s.half);
            Vec3 nl = (c - q).normalized();
            // A proper normal has length 1, so anything below one half marks a failed one, and the
            // reversed direction stands in.
            if (nl.sqrLength() < 0.5f) nl = -ld;
            out.t = t;
            out.normal = s.dirToWorld(nl);
            out.point = s.pos + s.dirToWorld(q);
            out.triangle = -1;
            return true;
        }
        case QKind::Mesh: {
            if (!s.mesh) return false;
            const TriMesh& m = *s.mesh;
            Vec3 lo = s.toLocal(o), ld = s.dirToLocal(d);
            float tMax = maxT;
            int bestSlot = -1;
            float bestT = 0.0f;
            m.bvh.traverseRay(lo, ld, tMax, radius, [&](uint32_t first, uint32_t count, float& tm) {
                for (uint32_t k = first; k < first + count; ++k) {
                    const Vec3& a = m.verts[m.tris[k * 3]];
                    const Vec3& b = m.verts[m.tris[k * 3 + 1]];
                    const Vec3& c = m.verts[m.tris[k * 3 + 2]];
                    float tt;
                    // The callback lowers tm at a hit, so later triangles have to be at least as
                    // near.
                    if (sweepTriangle(lo, ld, a, b, c, radius, tm, tt)) {
                        tm = tt;
                        bestT = tt;
                        bestSlot = static_cast<int>(k);
                    }
                }
            });
            if (bestSlot < 0) return false;
            const Vec3& a = m.verts[m.tris[bestSlot * 3]];
            const Vec3& b = m.verts[m.tris[bestSlot * 3 + 1]];
            const Vec3& c = m.verts[m.tris[bestSlot * 3 + 2]];
            Vec3 cl = lo + ld * bestT;
            // Contact and normal are worked out once, for the winning triangle alone.
            Vec3 q = closestOnTriangle(cl, a, b, c);
            Vec3 nl;
            if (radius > 0.0f) {
                nl = (cl - q).normalized();
            } else {
                nl = Vec3::cross(b - a, c - a).normalized();
                // Triangles are hit from both sides, so the normal is turned to face the ray.
                if (Vec3::dot(nl, ld) > 0.0f) nl = -nl;
            }
            if (nl.sqrLength() < 0.5f) nl = -ld;
            out.t = bestT;
            out.normal = s.dirToWorld(nl);
            out.point = s.pos + s.dirToWorld(q);
            out.triangle = static_cast<int>(m.triId[bestSlot]);
            return true;
        }
    }
    return false;
}

// Touching counts as overlapping for all kinds of shape.
bool overlapSphere(const QShape& s, const Vec3& c, float r) {
    switch (s.kind) {
        case QKind::Sphere: {
            float rr = s.half.x + r;
            return (c - s.pos).sqrLength() <= rr * rr;
        }
        case QKind::Capsule: {
            float rr = s.half.x + r;
            return (c - closestOnSegment(c, s.pos, s.p1)).sqrLength() <= rr * rr;
        }
        case QKind::Box: {
            Vec3 l = s.toLocal(c);
            return (l - clampBox(l, s.half)).sqrLength() <= r * r;
        }
        case QKind::Mesh: {
            // A mesh is tested as a surface: a small sphere within a closed mesh that reaches none
            // of its triangles does not overlap it.
            if (!s.mesh) return false;
            const TriMesh& m = *s.mesh;
            Vec3 l = s.toLocal(c);
            Aabb q{l - Vec3(r, r, r), l + Vec3(r, r, r)};
            bool hit = false;
            m.bvh.traverseBox(q, [&](uint32_t first, uint32_t count) {
                // Once hit is set, the leaves still visited by the walk do no further triangle
                // tests.
                for (uint32_t k = first; k < first + count && !hit; ++k) {
                    Vec3 p = closestOnTriangle(l, m.verts[m.tris[k * 3]], m.verts[m.tris[k * 3 + 1]],
                                               m.verts[m.tris[k * 3 + 2]]);
                    if ((p - l).sqrLength() <= r * r) hit = true;
                }
            });
            return hit;
        }
    }
    return false;
}

// For a sphere, capsule or box, a point inside is its own closest point. A mesh gives the nearest
// point on its triangles, even for a point it encloses.
Vec3 closestPoint(const QShape& s, const Vec3& p) {
    switch (s.kind) {
        case QKind::Sphere: {
            Vec3 d = p - s.pos;
            float l = d.length();
            // The inside case also keeps a point at the very centre from being divided by a zero
            // length.
            return l <= s.half.x ? p : s.pos + d * (s.half.x / l);
        }
        case QKind::Capsule: {
            Vec3 q = closestOnSegment(p, s.pos, s.p1);
            Vec3 d = p - q;
            float l = d.length();
            return l <= s.half.x ? p : q + d * (s.half.x / l);
        }
        case QKind::Box: {
            Vec3 l = s.toLocal(p);
            return s.pos + s.dirToWorld(clampBox(l, s.half));
        }
        case QKind::Mesh: {
            if (!s.mesh || s.mesh->tris.empty()) return s.pos;
            const TriMesh& m = *s.mesh;
            Vec3 l = s.toLocal(p);
            Vec3 best = l;
            float bd = __builtin_inff();
            // Goes through all the triangles without the hierarchy, so the cost grows with the
            // size of the mesh.
            for (size_t k = 0; k < m.triangleCount(); ++k) {
                Vec3 q = closestOnTriangle(l, m.verts[m.tris[k * 3]], m.verts[m.tris[k * 3 + 1]],
                                           m.verts[m.tris[k * 3 + 2]]);
                float dd = (q - l).sqrLength();
                if (dd < bd) {
                    bd = dd;
                    best = q;
                }
            }
            return s.pos + s.dirToWorld(best);
        }
    }
    return p;
}

}  // namespace eng::detail

// Exact capsule sweeps: the first touch is found among feature pairs, each a ray test, so no
// iteration and no penetration solver is needed; the shape's side of the contact is then taken from
// the winning pair.
#include "engine/physics/detail/CapsuleSweep.h"

#include <cmath>

namespace eng::detail {

namespace {

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The capsule's side (segment a + v*(b - a) grown by r) against the inside of edge p0-p1: the two
// faces of their grown Minkowski parallelogram. Parallel segments are left to the end tests.
bool sweepSideAgainstEdge(const Vec3& a, const Vec3& b, float r, const Vec3& d, const Vec3& p0,
                          const Vec3& p1, float maxT, float& t) {
    // Touch means a + t*d + v*s = p0 + u*e + n or - n, with n of length r and perpendicular to
    // both segments. Moving v*s to the other side leaves a ray from a against two parallelograms
    // with sides e and -s, one shifted to each side of the edge.
    Vec3 e = p1 - p0, s = b - a;
    Vec3 n = Vec3::cross(e, s);
    float nl = n.length();
    // The cross product's length is the product of both lengths and the sine of their angle, so
    // the first limit means nearly parallel at whatever scale. The second catches segments of
    // almost no length, where n has no direction.
    if (nl <= 1e-6f * e.length() * s.length() || nl < 1e-12f) return false;
    n *= r / nl;
    bool found = false;
    float tt;
    if (rayParallelogram(a, d, p0 + n, e, -s, maxT, tt)) {
        // The first hit becomes the limit for the other face, so that a hit there can replace it
        // without a further compare.
        t = maxT = tt;
        found = true;
    }
    if (rayParallelogram(a, d, p0 - n, e, -s, maxT, tt)) {
        t = tt;
        found = true;
    }
    return found;
}

// Exact contact counts as within; the squares are compared to save the root.
bool within(const Vec3& p, const Vec3& q, float r) { return (p - q).sqrLength() <= r * r; }

bool segmentsWithin(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1, float r) {
    Vec3 p, q;
    closestBetweenSegments(p0, p1, q0, q1, p, q);
    return within(p, q, r);
}

// Which feature pair touched first: an end sphere, a corner of the shape, or the side against an
// edge (index into the shape's corners or edges).
enum class Touch { EndA, EndB, Corner, Edge };

// The nearest hit so far. t starts as the sweep's limit, so a hit exactly at the limit counts,
// while found tells a hit from that starting value. On a tie the later offer wins: after a hit at
// 3, one at 4 is refused and another at 3 takes over.
struct Best {
    float t = 0.0f;
    Touch touch = Touch::EndA;
    int index = 0;
    bool found = false;
    // tt by reference: it is read after the test in the same call has filled it.
    void offer(bool hit, const float& tt, Touch k, int i) {
        if (!hit || tt > t) return;
        t = tt;
        touch = k;
        index = i;
        found = true;
    }
};

// ------------------------------------------------------------------ boxes (box frame)

Vec3 corner(const Vec3& h, int i) { return {i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z}; }

// The twelve edges as pairs of corners differing in one axis bit.
constexpr int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Clips the segment's parameter range 0 to 1 against the three slabs of the box; it crosses if a
// range is left. A segment wholly inside counts too.
bool segmentCrossesBox(const Vec3& a, const Vec3& b, const Vec3& h) {
    Vec3 s = b - a;
    float lo = 0.0f, hi = 1.0f;
    for (int k = 0; k < 3; ++k) {
        // Parallel to this slab, so there is nothing to divide by: the segment is either between
        // the planes along its whole length or outside. A segment of no length becomes a point
        // test this way.
        if (std::fabs(s[k]) < 1e-12f) {
            if (a[k] < -h[k] || a[k] > h[k]) return false;
            continue;
        }
        float t1 = (-h[k] - a[k]) / s[k], t2 = (h[k] - a[k]) / s[k];
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        if (lo > hi) return false;
    }
    return true;
}

// The axis is closest to a box at one of its ends or at a box edge, unless it passes through the
// box. That last case needs its own test: a long capsule through the middle of two faces can have
// its ends and the edges farther away than r.
bool capsuleTouchesBox(const Vec3& a, const Vec3& b, float r, const Vec3& h) {
    if (within(a, clampBox(a, h), r) || within(b, clampBox(b, h), r) || segmentCrossesBox(a, b, h))
        return true;
    for (const auto& e : kBoxEdges)
        if (segmentsWithin(a, b, corner(h, e[0]), corner(h, e[1]), r)) return true;
    return false;
}

bool sweepCapsuleBox(const Vec3& a, const Vec3& b, float r, const Vec3& d, const Vec3& h, float maxT,
                     ShapeHit& out) {
    // A capsule that already touches at the start reports no hit, so callers have to handle
    // overlaps separately.
    if (capsuleTouchesBox(a, b, r, h)) return false;
    Best best{maxT};
    float t = 0.0f;
    // best.t is handed to each test as its limit, so later features are searched only up to the
    // nearest hit so far.
    best.offer(sweepBox(a, d, h, r, best.t, t), t, Touch::EndA, 0);
    best.offer(sweepBox(b, d, h, r, best.t, t), t, Touch::EndB, 0);
    // For the corners the motion is reversed: a corner moving by -d against the resting capsule
    // touches at the same t as the capsule moving by d against the corner.
    Vec3 n;
    for (int i = 0; i < 8; ++i)
        best.offer(rayCapsule(corner(h, i), -d, a, b, r, best.t, t, n), t, Touch::Corner, i);
    for (int i = 0; i < 12; ++i)
        best.offer(sweepSideAgainstEdge(a, b, r, d, corner(h, kBoxEdges[i][0]), corner(h, kBoxEdges[i][1]),
                                        best.t, t),
                   t, Touch::Edge, i);
    if (!best.found) return false;
    // The capsule's axis at the moment of touch. From the winning pair, p becomes the point on
    // this axis and q the point on the box, so p - q points from the box to the capsule and is
    // about r long.
    const Vec3 ma = a + d * best.t, mb = b + d * best.t;
    Vec3 p, q;
    switch (best.touch) {
        case Touch::EndA:
            p = ma;
            q = clampBox(ma, h);
            break;
        case Touch::EndB:
            p = mb;
            q = clampBox(mb, h);
            break;
        case Touch::Corner:
            q = corner(h, best.index);
            p = closestOnSegment(q, ma, mb);
            break;
        case Touch::Edge:
            closestBetweenSegments(ma, mb, corner(h, kBoxEdges[best.index][0]),
                                   corner(h, kBoxEdges[best.index][1]), p, q);
            break;
    }
    Vec3 nl = (p - q).normalized();
    // A unit vector has squared length 1, so less than half means p and q gave no direction, as
    // can happen with a radius near zero. The normal then faces against the motion.
    if (nl.sqrLength() < 0.5f) nl = -d;
    out.t = best.t;
    out.normal = nl;
    // Point and normal are still in the box frame; sweepCapsule turns them into world space.
    out.point = q;
    out.triangle = -1;
    return true;
}

// ------------------------------------------------------------------ triangles (mesh frame)

bool capsuleTouchesTriangle(const Vec3& a, const Vec3& b, float r, const Vec3* v) {
    // As for the box: both ends, then the axis passing through the face, then the edges. The ray
    // from a along b - a with limit 1 covers exactly the axis segment.
    float t = 0.0f;
    if (within(a, closestOnTriangle(a, v[0], v[1], v[2]), r) ||
        within(b, closestOnTriangle(b, v[0], v[1], v[2]), r) ||
        rayTriangle(a, b - a, v[0], v[1], v[2], 1.0f, t))
        return true;
    for (int e = 0; e < 3; ++e)
        if (segmentsWithin(a, b, v[e], v[(e + 1) % 3], r)) return true;
    return false;
}

bool sweepCapsuleTriangle(const Vec3& a, const Vec3& b, float r, const Vec3& d, const Vec3* v, float maxT,
                          float& tOut, Vec3& pOut, Vec3& qOut) {
    // An overlap at the start rules out this triangle only; in a mesh the others can still be hit.
    if (capsuleTouchesTriangle(a, b, r, v)) return false;
    Best best{maxT};
    float t = 0.0f;
    best.offer(sweepTriangle(a, d, v[0], v[1], v[2], r, best.t, t), t, Touch::EndA, 0);
    best.offer(sweepTriangle(b, d, v[0], v[1], v[2], r, best.t, t), t, Touch::EndB, 0);
    Vec3 n;
    for (int i = 0; i < 3; ++i) best.offer(rayCapsule(v[i], -d, a, b, r, best.t, t, n), t, Touch::Corner, i);
    // The remainder closes the loop, giving edges 0-1, 1-2 and 2-0.
    for (int i = 0; i < 3; ++i)
        best.offer(sweepSideAgainstEdge(a, b, r, d, v[i], v[(i + 1) % 3], best.t, t), t, Touch::Edge, i);
    if (!best.found) return false;
    const Vec3 ma = a + d * best.t, mb = b + d * best.t;
    switch (best.touch) {
        case Touch::EndA:
            // The two closest points are returned instead of a normal, so the mesh case normalizes
            // once for the winning triangle and not for each nearer one found.
            pOut = ma;
            qOut = closestOnTriangle(ma, v[0], v[1], v[2]);
            break;
        case Touch::EndB:
            pOut = mb;
            qOut = closestOnTriangle(mb, v[0], v[1], v[2]);
            break;
        case Touch::Corner:
            qOut = v[best.index];
            pOut = closestOnSegment(qOut, ma, mb);
            break;
        case Touch::Edge:
            closestBetweenSegments(ma, mb, v[best.index], v[(best.index + 1) % 3], pOut, qOut);
            break;
    }
    tOut = best.t;
    return true;
}

// ------------------------------------------------------------------ round shapes

// Against the segment q0-q1 grown by rq (a sphere when q0 == q1): the capsules' axes come within the
// summed radius first at an end of either axis or between their insides.
bool sweepCapsuleRound(const Vec3& a, const Vec3& b, float r, const Vec3& d, const Vec3& q0, const Vec3& q1,
                       float rq, float maxT, ShapeHit& out) {
    // Both radii go onto one side: two grown segments touch when their bare axes are rr apart, so
    // one can be treated as a thin line.
    const float rr = r + rq;
    if (segmentsWithin(a, b, q0, q1, rr)) return false;
    float best = maxT, t = 0.0f;
    bool found = false;
    Vec3 n;
    // Reads the t that the ray test in its argument has just filled; best is both the limit of
    // that test and the value to beat.
    auto offer = [&](bool hit) {
        if (hit && t <= best) {
            best = t;
            found = true;
        }
    };
    offer(rayCapsule(a, d, q0, q1, rr, best, t, n));
    offer(rayCapsule(b, d, q0, q1, rr, best, t, n));
    // The other shape's end moves backwards against this capsule, which gives the same t.
    offer(rayCapsule(q0, -d, a, b, rr, best, t, n));
    // For a sphere the second end repeats the first, and an axis without length has no side to
    // test.
    if (!(q1 == q0)) {
        offer(rayCapsule(q1, -d, a, b, rr, best, t, n));
        offer(sweepSideAgainstEdge(a, b, rr, d, q0, q1, best, t));
    }
    if (!found) return false;
    Vec3 p, q;
    closestBetweenSegments(a + d * best, b + d * best, q0, q1, p, q);
    Vec3 nl = (p - q).normalized();
    if (nl.sqrLength() < 0.5f) nl = -d;
    out.t = best;
    out.normal = nl;
    // The axis point is moved out to the shape's surface. With r = 0.3 and rq = 0.5 the axes are
    // 0.8 apart at touch and the contact lies 0.5 from q.
    out.point = q + nl * rq;
    out.triangle = -1;
    return true;
}

}  // namespace

// Finds the parameters s and t, both from 0 to 1, of the closest points p0 + s*d1 and q0 + t*d2.
// Either segment may be a single point. For parallel segments many pairs are equally close and one
// of them is returned.
void closestBetweenSegments(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1, Vec3& pOut,
                            Vec3& qOut) {
    const Vec3 d1 = p1 - p0, d2 = q1 - q0, w = p0 - q0;
    const float a = Vec3::dot(d1, d1), e = Vec3::dot(d2, d2), f = Vec3::dot(d2, w);
    constexpr float kTiny = 1e-12f;
    float s = 0.0f, t = 0.0f;
    if (a <= kTiny && e <= kTiny) {
        // Two points.
    } else if (a <= kTiny) {
        // The first segment is a point, so only its projection onto the second is needed.
        t = clamp01(f / e);
    } else {
        const float c = Vec3::dot(d1, w);
        if (e <= kTiny) {
            s = clamp01(-c / a);
        } else {
            const float bb = Vec3::dot(d1, d2), denom = a * e - bb * bb;
            // denom is a*e times the squared sine of the angle, so comparing it with a*e makes the
            // parallel test independent of the lengths. Parallel segments start from s = 0 and
            // leave the rest to t.
            s = denom > kTiny * a * e ? clamp01((bb * f - c * e) / denom) : 0.0f;
            t = (bb * s + f) / e;
            // Once t is clamped, the old s no longer fits and is solved again for that end. For
            // (0,0,0)-(4,0,0) and (1,1,0)-(3,3,0), s = 0 gives t = -0.5; t becomes 0 and s 4/16 =
            // 0.25, so the closest points are (1,0,0) and (1,1,0).
            if (t < 0.0f) {
                t = 0.0f;
                s = clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = clamp01((bb - c) / a);
            }
        }
    }
    pOut = p0 + d1 * s;
    qOut = q0 + d2 * t;
}

bool sweepCapsule(const QShape& s, const Vec3& a, const Vec3& b, float r, const Vec3& d, float maxT,
                  ShapeHit& out) {
    switch (s.kind) {
        case QKind::Sphere:
            // A sphere is a capsule whose axis starts and ends at the same point.
            return sweepCapsuleRound(a, b, r, d, s.pos, s.pos, s.half.x, maxT, out);
        case QKind::Capsule:
            return sweepCapsuleRound(a, b, r, d, s.pos, s.p1, s.half.x, maxT, out);
        case QKind::Box: {
            // Solved in the box's own frame. The radius, maxT and the resulting t pass through
            // unscaled, so the change of frame must keep lengths.
            if (!sweepCapsuleBox(s.toLocal(a), s.toLocal(b), r, s.dirToLocal(d), s.half, maxT, out))
                return false;
            // The normal is only rotated, while the point is also moved by the box's position.
            out.normal = s.dirToWorld(out.normal);
            out.point = s.pos + s.dirToWorld(out.point);
            return true;
        }
        case QKind::Mesh: {
            if (!s.mesh) return false;
            const TriMesh& m = *s.mesh;
            const Vec3 la = s.toLocal(a), lb = s.toLocal(b), ld = s.dirToLocal(d);
            float tMax = maxT, bestT = maxT;
            bool found = false;
            Vec3 p, q;
            // The tree is walked with the path of the capsule's midpoint, and its boxes are grown
            // by half the axis length plus r, the radius of a sphere around the whole capsule. An
            // axis 1 long with r = 0.3 gives 0.8. This may visit triangles the capsule misses; the
            // exact test below decides.
            m.bvh.traverseRay((la + lb) * 0.5f, ld, tMax, (lb - la).length() * 0.5f + r,
                              [&](uint32_t first, uint32_t count, float& tm) {
                                  for (uint32_t k = first; k < first + count; ++k) {
                                      const Vec3 v[3] = {m.verts[m.tris[k * 3]], m.verts[m.tris[k * 3 + 1]],
                                                         m.verts[m.tris[k * 3 + 2]]};
                                      float tt;
                                      Vec3 pp, qq;
                                      if (sweepCapsuleTriangle(la, lb, r, ld, v, tm, tt, pp, qq)) {
                                          // Shrinking tm limits the remaining triangle tests and
                                          // lets the traversal drop boxes that begin farther away.
                                          tm = bestT = tt;
                                          p = pp;
                                          q = qq;
                                          // k counts in the tree's leaf order, so the number
                                          // reported is looked up in triId.
                                          out.triangle = static_cast<int>(m.triId[k]);
                                          found = true;
                                      }
                                  }
                              });
            if (!found) return false;
            // p and q belong to the last accepted hit, which is the nearest since each accepted
            // hit lowered the limit for the next.
            Vec3 nl = (p - q).normalized();
            if (nl.sqrLength() < 0.5f) nl = -ld;
            out.t = bestT;
            out.normal = s.dirToWorld(nl);
            out.point = s.pos + s.dirToWorld(q);
            return true;
        }
    }
    return false;
}

}  // namespace eng::detail

// Exact capsule sweeps against the query shapes: a capsule (segment a-b grown by r) moving along a
// unit direction. The first touch is the earliest touch of one of its feature pairs: an end sphere
// against the shape, a corner of the shape against the capsule, or the capsule's side against an
// edge of the shape. Pure geometry, no Bullet.
#pragma once

#include "engine/physics/detail/Shapes.h"

namespace eng::detail {

// Sweep from the capsule's pose along unit d up to maxT. A shape the capsule already touches at the
// start is not hit, as for rays and sphere sweeps; meshes are hit from either side.
bool sweepCapsule(const QShape& s, const Vec3& a, const Vec3& b, float r, const Vec3& d, float maxT,
                  ShapeHit& out);

// The closest points of segments p0-p1 and q0-q1 (pOut on the first, qOut on the second).
void closestBetweenSegments(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1, Vec3& pOut,
                            Vec3& qOut);

}  // namespace eng::detail

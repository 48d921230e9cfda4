// Scene queries: our hierarchies (static city + moving bodies) and, for comparison, Bullet's own.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/CapsuleSweep.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace eng::detail {

// ------------------------------------------------------------------ our hierarchies

namespace {
// A collider waiting for its step is walked as a leaf of its own: its box first, as the
// hierarchies' walks test theirs (a ray lying in a face plane of the box misses it).
bool boxReached(const QShape& s, const Vec3& o, const Vec3& d, float tMax, float inflate) {
    // A zero direction component becomes an infinite inverse here, and raySlab receives it as it
    // is.
    const float inv[3] = {1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
    const float org[3] = {o.x, o.y, o.z};
    const float lo[3] = {s.bounds.min.x, s.bounds.min.y, s.bounds.min.z};
    const float hi[3] = {s.bounds.max.x, s.bounds.max.y, s.bounds.max.z};
    float enter;
    // inflate widens the box by the radius of the moving sphere, or of the sphere round a moving
    // capsule. Plain rays take the variant without widening. The entry distance is asked for by
    // raySlab but not used here.
    return inflate != 0.0f ? raySlab<true>(lo, hi, org, inv, inflate, tMax, enter)
                           : raySlab<false>(lo, hi, org, inv, 0.0f, tMax, enter);
}
}  // namespace

namespace {
// The nearest hit of one cast so far: each shape tested may shorten the cast.
struct NearestCast {
    // The cast's inputs and its result are held by reference, so a NearestCast must not outlive
    // the call that set it up.
    const Vec3& o;
    const Vec3& d;
    float radius;
    const QueryFilter& f;
    CastHit& out;
    // Current length limit of the cast. It starts at the caller's maximum, is handed to the walks
    // as their limit and serves as the limit for the waiting colliders too.
    float best;
    const QShape* bestShape = nullptr;

    // Writes to out and lowers tMax on a hit, and touches neither on a miss. With a limit of 10
    // and a hit at 4, the next shape has to be hit at 4 or nearer. A hit at exactly the limit
    // still counts, so of two shapes at the same distance the one tested later is reported.
    void test(const QShape& s, float& tMax) {
        if (!f.accepts(s)) return;
        ShapeHit h;
        if (castShape(s, o, d, tMax, radius, h)) {
            tMax = h.t;
            out.h = h;
            out.shape = bestShape = &s;
        }
    }
};
}  // namespace

// The static city, then the moving bodies, then the colliders waiting for their step: castClosest
// and castClosestRays share the first and the last.
static void castStatic(const PhysicsImpl& p, NearestCast& c) {
    // The grid answers plain rays; a cast with a radius goes through the hierarchy, which is given
    // that radius.
    if (c.radius == 0.0f && p.rayGrid) {
        // A slot in several cells comes again: its answer is already the best one.
        p.staticGrid.traverseRay(c.o, c.d, c.best, [&](uint32_t slot, float& tMax) {
            const QShape& s = p.staticShapes[slot];
            if (&s != c.bestShape) c.test(s, tMax);
        });
    } else {
        // A leaf names a run of neighbouring slots, so staticShapes has to stay in the hierarchy's
        // leaf order for these indices to fit.
        p.staticBvh.traverseRay(c.o, c.d, c.best, c.radius, [&](uint32_t first, uint32_t count, float& tMax) {
            for (uint32_t k = first; k < first + count; ++k) c.test(p.staticShapes[k], tMax);
        });
    }
}

// c.best is both the limit of the box test and the tMax that test() lowers, so a hit on one
// collider at once shortens the cast for the colliders after it.
static inline void castProvisional(const PhysicsImpl& p, NearestCast& c) {
    for (const ColliderRec* r : p.provisional)
        if (boxReached(r->q, c.o, c.d, c.best, c.radius)) c.test(r->q, c.best);
}

// One NearestCast passes through all three stages, so a near hit in the city spares exact tests
// among the moving shapes. When the result is false, out has not been written.
bool PhysicsImpl::castClosest(const Vec3& o, const Vec3& d, float maxT, float radius, const QueryFilter& f,
                              CastHit& out) {
    // Has to come before the shapes and hierarchies are read, as in the other queries that walk
    // them.
    prepareQueries();
    NearestCast c{o, d, radius, f, out, maxT};
    castStatic(*this, c);
    movingBvh.traverseRay(o, d, c.best, radius, [&](uint32_t first, uint32_t count, float& tMax) {
        for (uint32_t k = first; k < first + count; ++k) c.test(movingShapes[k], tMax);
    });
    castProvisional(*this, c);
    return c.bestShape != nullptr;
}

// Answers n rays in one call: out[i] and found[i] belong to ray i, and out[i] holds a result only
// where found[i] is true. The saving lies in walking the moving hierarchy once for the whole
// batch; the city and the waiting colliders are still visited ray by ray.
void PhysicsImpl::castClosestRays(const Vec3* origins, const Vec3* dirs, const float* maxTs, int n,
                                  const QueryFilter& f, CastHit* out, bool* found) {
    prepareQueries();
    // The moving hierarchy's leaves within reach of every ray, walked once; each ray then tests
    // them as its own walk would reach them, leaf box first. (Only a hit at exactly the distance of
    // another could come out as the other shape, as the walk's order decides those.)
    Aabb reach;
    // Plain comparisons: the ends are finite (Aabb::grow's fmin and fmax are library calls).
    auto grow = [&reach](const Vec3& p) {
        // Two separate tests rather than an else: the first point has to set both the minimum and
        // the maximum of a box that starts out empty.
        for (int a = 0; a < 3; ++a) {
            if (p[a] < reach.min[a]) reach.min[a] = p[a];
            if (p[a] > reach.max[a]) reach.max[a] = p[a];
        }
    };
    // An unlimited ray has no usable end point: infinity times a zero direction component is not a
    // number. Such rays are left out of the shared box and walk on their own further down.
    for (int i = 0; i < n; ++i)
        if (std::isfinite(maxTs[i])) {
            grow(origins[i]);
            grow(origins[i] + dirs[i] * maxTs[i]);
        }
    // A shape touching a ray's very end must not fall out through rounding of that end.
    const Vec3 pad(1e-2f, 1e-2f, 1e-2f);
    // A ray from x = 0 to x = 10 thus gathers leaves between -0.01 and 10.01.
    reach.min = reach.min - pad;
    reach.max = reach.max + pad;
    // Rays from one point (a car's sensor fan, starting inside the car) pass over a box they all
    // start inside: a cast never reports the box it starts in, whichever way it goes.
    bool oneOrigin = true;
    // With no ray or a single one the loop does not run and oneOrigin stays true, which is why the
    // use of origins[0] below also asks for n > 0.
    for (int i = 1; i < n && oneOrigin; ++i) oneOrigin = origins[i] == origins[0];
    // The list is a member so that its storage is reused from call to call. It is scratch space:
    // two batches on the same object must not run at the same time. Its node pointers are refilled
    // on each call and hold only while movingBvh stays unchanged.
    std::vector<RayLeaf>& leaves = rayLeaves;
    leaves.clear();
    movingBvh.traverseBoxNodes(reach, [&](const Bvh::Node& leaf) {
        RayLeaf r{&leaf, 0};
        bool any = false;
        for (uint32_t k = leaf.left; k < leaf.left + leaf.count; ++k) {
            const QShape& s = movingShapes[k];
            if (!f.accepts(s)) continue;
            // Place of the shape within its leaf, used as its bit in startsInside. In a leaf
            // starting at slot 40, slot 43 gets bit 3, mask value 8. Shapes from the 33rd on have
            // no bit and are simply tested by each ray.
            const uint32_t bit = k - leaf.left;
            if (oneOrigin && n > 0 && bit < 32 && s.kind == QKind::Box) {
                const Vec3 lo = s.toLocal(origins[0]);
                // Strictly inside on all three axes. An origin exactly on a face is not skipped,
                // because rayBox can report a hit at distance 0 from there.
                if (std::fabs(lo.x) < s.half.x && std::fabs(lo.y) < s.half.y && std::fabs(lo.z) < s.half.z) {
                    r.startsInside |= 1u << bit;
                    continue;
                }
            }
            // A leaf is kept if at least one of its shapes still needs testing. Shapes refused by
            // the filter are not marked in the leaf; test() refuses them again.
            any = true;
        }
        if (any) leaves.push_back(r);
    });
    for (int i = 0; i < n; ++i) {
        // The shared leaves cover the reach of the finite rays alone, so this ray needs a full
        // walk of its own.
        if (!std::isfinite(maxTs[i])) {
            found[i] = castClosest(origins[i], dirs[i], maxTs[i], 0.0f, f, out[i]);
            continue;
        }
        const Vec3& o = origins[i];
        const Vec3& d = dirs[i];
        // The city goes first here as in castClosest, so its hit already shortens the limit used
        // on the moving leaves.
        NearestCast c{o, d, 0.0f, f, out[i], maxTs[i]};
        castStatic(*this, c);
        const float inv[3] = {1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
        const float org[3] = {o.x, o.y, o.z};
        for (const RayLeaf& r : leaves) {
            const Bvh::Node& leaf = *r.node;
            float enter;
            // c.best is read afresh for each leaf: after a hit at 6, a leaf the ray enters at 9 is
            // passed over without testing its shapes.
            if (!raySlab<false>(leaf.bmin, leaf.bmax, org, inv, 0.0f, c.best, enter)) continue;
            for (uint32_t k = leaf.left; k < leaf.left + leaf.count; ++k) {
                const uint32_t bit = k - leaf.left;
                if (bit < 32 && ((r.startsInside >> bit) & 1u)) continue;
                c.test(movingShapes[k], c.best);
            }
        }
        castProvisional(*this, c);
        found[i] = c.bestShape != nullptr;
    }
}

// Collects the candidate shapes once and runs each ray over that plain list, which pays off for
// many short rays from one point. Directions must have unit length, or a ray could leave the
// gathered region. out[i] becomes the distance of the nearest hit, or kInfinity if there is none.
void PhysicsImpl::rayFanDistances(const Vec3& o, const Vec3* dirs, int n, float maxT, const QueryFilter& f,
                                  float* out) {
    prepareQueries();
    // A cube round the origin that holds the end of each ray whatever its direction. For an origin
    // at x = 5 and maxT = 3 it spans x from 2 to 8.
    const Aabb reach{o - Vec3(maxT, maxT, maxT), o + Vec3(maxT, maxT, maxT)};
    // A member buffer reused between calls. It holds pointers into the shape arrays and the
    // waiting colliders, so its content is good for this call alone.
    std::vector<const QShape*>& near = fanShapes;
    near.clear();
    auto gather = [&](const Bvh& bvh, const std::vector<QShape>& shapes) {
        bvh.traverseBox(reach, [&](uint32_t first, uint32_t count) {
            // A leaf's box may reach the cube while some of its shapes do not, hence the second
            // test on the shape's own bounds.
            for (uint32_t k = first; k < first + count; ++k)
                if (f.accepts(shapes[k]) && shapes[k].bounds.overlaps(reach)) near.push_back(&shapes[k]);
        });
    };
    gather(staticBvh, staticShapes);
    gather(movingBvh, movingShapes);
    for (const ColliderRec* p : provisional)
        if (f.accepts(p->q) && p->q.bounds.overlaps(reach)) near.push_back(&p->q);
    // Each shape's box is tested as the single ray's walk tests it (a ray lying in a box's face
    // plane misses the box), so each distance is the one a single ray finds. (A single ray also
    // skips whole groups of the hierarchies when it lies exactly in a group box's face plane; a
    // horizontal probe at the very height of such a face is the one case that can differ.)
    const float org[3] = {o.x, o.y, o.z};
    for (int i = 0; i < n; ++i) {
        const Vec3& d = dirs[i];
        const float inv[3] = {1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
        // The flag is needed besides best: best == maxT may mean a miss or a hit at exactly maxT.
        float best = maxT;
        bool hit = false;
        for (const QShape* s : near) {
            const float bmin[3] = {s->bounds.min.x, s->bounds.min.y, s->bounds.min.z};
            const float bmax[3] = {s->bounds.max.x, s->bounds.max.y, s->bounds.max.z};
            float enter;
            if (!raySlab<false>(bmin, bmax, org, inv, 0.0f, best, enter)) continue;
            ShapeHit h;
            if (castShape(*s, o, d, best, 0.0f, h)) {
                best = h.t;
                hit = true;
            }
        }
        out[i] = hit ? best : kInfinity;
    }
}

// Sweeps the capsule with axis a to b and radius r along d and keeps the first shape met. The
// reported distance is how far the capsule travels. As with castClosest, out is written on a hit
// alone.
bool PhysicsImpl::castCapsuleClosest(const Vec3& a, const Vec3& b, float r, const Vec3& d, float maxT,
                                     const QueryFilter& f, CastHit& out) {
    prepareQueries();
    // The hierarchies are walked by the capsule's bounding sphere; each shape is then swept exactly.
    const Vec3 c = (a + b) * 0.5f;
    // Half the axis plus the radius encloses the capsule however it is turned. With ends 1.2 apart
    // and r = 0.4 the sphere has radius 0.6 + 0.4 = 1.0. A smaller bound could make the walk pass
    // over a shape that the capsule's end touches.
    const float bound = (b - a).length() * 0.5f + r;
    float best = maxT;
    bool found = false;
    auto run = [&](const Bvh& bvh, const std::vector<QShape>& shapes) {
        bvh.traverseRay(c, d, best, bound, [&](uint32_t first, uint32_t count, float& tMax) {
            for (uint32_t k = first; k < first + count; ++k) {
                const QShape& s = shapes[k];
                if (!f.accepts(s)) continue;
                ShapeHit h;
                // The sweep is limited by the nearest hit so far, so a success here is a hit at
                // least as near and may replace the previous one.
                if (sweepCapsule(s, a, b, r, d, tMax, h)) {
                    tMax = h.t;
                    out.h = h;
                    out.shape = &s;
                    found = true;
                }
            }
        });
    };
    run(staticBvh, staticShapes);
    run(movingBvh, movingShapes);
    for (const ColliderRec* p : provisional) {
        ShapeHit h;
        // Cheapest test first: filter, then the box widened by the bounding sphere, and the exact
        // sweep last. As the third stage it starts from the limit left in best.
        if (f.accepts(p->q) && boxReached(p->q, c, d, best, bound) &&
            sweepCapsule(p->q, a, b, r, d, best, h)) {
            best = h.t;
            out.h = h;
            out.shape = &p->q;
            found = true;
        }
    }
    return found;
}

// Reports one hit for each shape met, nearest first. Results are appended: out is not cleared, and
// entries already in it are sorted together with the new ones.
void PhysicsImpl::castAll(const Vec3& o, const Vec3& d, float maxT, float radius, const QueryFilter& f,
                          std::vector<CastHit>& out) {
    prepareQueries();
    auto run = [&](const Bvh& bvh, const std::vector<QShape>& shapes) {
        // The callback leaves its limit argument alone and tests against the full maxT, since
        // shortening the walk at a hit would lose the shapes behind it.
        float limit = maxT;
        bvh.traverseRay(o, d, limit, radius, [&](uint32_t first, uint32_t count, float&) {
            for (uint32_t k = first; k < first + count; ++k) {
                const QShape& s = shapes[k];
                if (!f.accepts(s)) continue;
                ShapeHit h;
                if (castShape(s, o, d, maxT, radius, h)) out.push_back({h, &s});
            }
        });
    };
    run(staticBvh, staticShapes);
    run(movingBvh, movingShapes);
    for (const ColliderRec* p : provisional) {
        ShapeHit h;
        if (f.accepts(p->q) && boxReached(p->q, o, d, maxT, radius) && castShape(p->q, o, d, maxT, radius, h))
            out.push_back({h, &p->q});
    }
    // Hits at equal distance come in no fixed order, as std::sort is not stable.
    std::sort(out.begin(), out.end(), [](const CastHit& a, const CastHit& b) { return a.h.t < b.h.t; });
}

// Appends the accepted shapes that the sphere touches or overlaps, in walking order rather than by
// distance.
void PhysicsImpl::overlapSphere(const Vec3& c, float r, const QueryFilter& f,
                                std::vector<const QShape*>& out) {
    prepareQueries();
    Aabb q{c - Vec3(r, r, r), c + Vec3(r, r, r)};
    auto run = [&](const Bvh& bvh, const std::vector<QShape>& shapes) {
        bvh.traverseBox(q, [&](uint32_t first, uint32_t count) {
            for (uint32_t k = first; k < first + count; ++k) {
                const QShape& s = shapes[k];
                // The sphere's box narrows down the shapes cheaply; its corners reach beyond the
                // sphere, so the exact test must still follow.
                if (!f.accepts(s) || !s.bounds.overlaps(q)) continue;
                // The namespace has to be spelled out: inside this member function the plain name
                // would find PhysicsImpl::overlapSphere and hide the free function on a single
                // shape.
                if (detail::overlapSphere(s, c, r)) out.push_back(&s);
            }
        });
    };
    run(staticBvh, staticShapes);
    run(movingBvh, movingShapes);
    for (const ColliderRec* p : provisional)
        if (f.accepts(p->q) && p->q.bounds.overlaps(q) && detail::overlapSphere(p->q, c, r))
            out.push_back(&p->q);
}

// Needs a CastHit from a successful cast, because c.shape is followed without a check. The shape's
// owner is taken to be its ColliderRec, which leads to the collider and the body to report.
RaycastHit PhysicsImpl::toHit(const CastHit& c) const {
    RaycastHit h;
    h.point = c.h.point;
    h.normal = c.h.normal;
    h.distance = c.h.t;
    h.triangleIndex = c.h.triangle;
    auto* rec = static_cast<ColliderRec*>(c.shape->owner);
    h.collider = rec->comp;
    h.rigidBody = reportedBody(*rec);
    return h;
}

// ------------------------------------------------------------------ Bullet's queries

namespace {

// Longest ray or sweep given to Bullet. It keeps the end point finite when the caller passes an
// unlimited distance.
constexpr float kBulletFar = 1e5f;

// Coarse object test shared by the callbacks; the exact collider is checked per hit.
bool objectPasses(const btCollisionObject* o, const QueryFilter& f) {
    // The user index tells what the user pointer points to, so it must be checked before the cast.
    // A body can stand for several colliders, so only the ignored body is ruled out at this level.
    if (o->getUserIndex() == kObjCollider)
        return f.accepts(static_cast<const ColliderRec*>(o->getUserPointer())->q);
    if (o->getUserIndex() == kObjBody)
        return static_cast<const BodyRec*>(o->getUserPointer()) != f.ignoreBody;
    return false;
}

// Bullet's callback for rays. With all unset, hits holds at most one entry, the nearest; with it
// set, each accepted hit is kept. Fractions run along the ray from 0 to 1, and the caller turns
// them into distances.
struct RayCb : btCollisionWorld::RayResultCallback {
    const PhysicsImpl& impl;
    const QueryFilter& f;
    bool all;
    struct Hit {
        float fraction;
        Vec3 normal;
        ColliderRec* rec;
        int tri;
    };
    std::vector<Hit> hits;
    RayCb(const PhysicsImpl& i, const QueryFilter& fl, bool a, bool gjk) : impl(i), f(fl), all(a) {
        if (gjk) m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    // Takes the place of Bullet's own group and mask test, so our filter alone decides.
    bool needsCollision(btBroadphaseProxy* p) const override {
        return objectPasses(static_cast<btCollisionObject*>(p->m_clientObject), f);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_collisionObject;
        // The index has two meanings. On a body's object it selects the collider through
        // colliderOf; on a single collider's object it is the triangle, and only then is it
        // reported as one.
        int idx = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* rec = impl.colliderOf(o, o->getUserIndex() == kObjBody ? idx : -1);
        // Returning the old fraction leaves the ray at its present length, so a refused collider
        // does not hide what lies behind it.
        if (!rec || !f.accepts(rec->q)) return m_closestHitFraction;
        // A local normal needs only the object's rotation; its position must not be added to a
        // direction.
        btVector3 n =
            normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Hit h{r.m_hitFraction, fromBt(n), rec, o->getUserIndex() == kObjCollider ? idx : -1};
        if (all) {
            hits.push_back(h);
            m_collisionObject = o;
            // The fraction stays as it was, so the ray keeps its full length and finds further
            // hits.
            return m_closestHitFraction;
        }
        // Lowering the fraction makes Bullet drop anything farther. As the same callback is used
        // for one world after another, a hit in a later world has to beat those of the earlier
        // ones.
        hits.assign(1, h);
        m_collisionObject = o;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// The counterpart of RayCb for swept shapes. It also keeps the contact point, which cannot be
// worked out from the fraction: that gives the position of the moving shape, not the place it
// touches.
struct ConvexCb : btCollisionWorld::ConvexResultCallback {
    const PhysicsImpl& impl;
    const QueryFilter& f;
    bool all;
    struct Hit {
        float fraction;
        Vec3 normal, point;
        ColliderRec* rec;
    };
    std::vector<Hit> hits;
    ConvexCb(const PhysicsImpl& i, const QueryFilter& fl, bool a) : impl(i), f(fl), all(a) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return objectPasses(static_cast<btCollisionObject*>(p->m_clientObject), f);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_hitCollisionObject;
        int idx = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* rec = impl.colliderOf(o, o->getUserIndex() == kObjBody ? idx : -1);
        if (!rec || !f.accepts(rec->q)) return m_closestHitFraction;
        btVector3 n =
            normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Despite its name, Bullet's m_hitPointLocal is in world space here, so it is not
        // transformed.
        Hit h{r.m_hitFraction, fromBt(n), fromBt(r.m_hitPointLocal), rec};
        if (all) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        hits.assign(1, h);
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// Expects a distance in world units, so callers multiply Bullet's fraction by the length of the
// cast first. A tri of -1 means no triangle.
RaycastHit makeHit(ColliderRec* rec, const Vec3& point, const Vec3& normal, float dist, int tri) {
    RaycastHit h;
    h.point = point;
    h.normal = normal.normalized();
    h.distance = dist;
    h.collider = rec->comp;
    h.rigidBody = reportedBody(*rec);
    h.triangleIndex = tri;
    return h;
}

// After sorting, the first entry of a collider is its nearest, and later ones are dropped.
// Collider A at 5 and 2 with B at 3 becomes A at 2, B at 3. The search through the kept hits is
// quadratic, which suits short lists.
void keepNearestPerCollider(std::vector<RaycastHit>& v) {
    std::sort(v.begin(), v.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    std::vector<RaycastHit> out;
    for (auto& h : v)
        if (std::none_of(out.begin(), out.end(),
                         [&](const RaycastHit& o) { return o.collider == h.collider; }))
            out.push_back(h);
    v.swap(out);
}

}  // namespace

bool PhysicsImpl::bulletCastClosest(const Vec3& o, const Vec3& d, float maxT, float radius,
                                    const QueryFilter& f, RaycastHit& out, bool gjk) {
    prepareQueries();
    // The same len must build the end point and scale the fraction back: with len = 50, a fraction
    // of 0.2 is a hit at distance 10.
    float len = std::min(maxT, kBulletFar);
    Vec3 e = o + d * len;
    if (radius <= 0.0f) {
        RayCb cb(*this, f, false, gjk);
        forEachBulletWorld([&](btCollisionWorld& w) { w.rayTest(bt(o), bt(e), cb); });
        if (cb.hits.empty()) return false;
        auto& h = cb.hits[0];
        out = makeHit(h.rec, o + d * (len * h.fraction), h.normal, len * h.fraction, h.tri);
        return true;
    }
    btSphereShape sphere(radius);
    // Sphere casts share the convex sweep, where gjk has no effect.
    return bulletConvexCast(sphere, bt(o, Quat::identity()), bt(e, Quat::identity()), f, out, len);
}

void PhysicsImpl::bulletCastAll(const Vec3& o, const Vec3& d, float maxT, float radius, const QueryFilter& f,
                                std::vector<RaycastHit>& out, bool gjk) {
    prepareQueries();
    float len = std::min(maxT, kBulletFar);
    Vec3 e = o + d * len;
    if (radius <= 0.0f) {
        RayCb cb(*this, f, true, gjk);
        forEachBulletWorld([&](btCollisionWorld& w) { w.rayTest(bt(o), bt(e), cb); });
        for (auto& h : cb.hits)
            out.push_back(makeHit(h.rec, o + d * (len * h.fraction), h.normal, len * h.fraction, h.tri));
    } else {
        btSphereShape sphere(radius);
        ConvexCb cb(*this, f, true);
        forEachBulletWorld([&](btCollisionWorld& w) {
            w.convexSweepTest(&sphere, bt(o, Quat::identity()), bt(e, Quat::identity()), cb, 0.0f);
        });
        for (auto& h : cb.hits) out.push_back(makeHit(h.rec, h.point, h.normal, len * h.fraction, -1));
    }
    // A mesh can answer with several triangles of one collider, which are reduced to the nearest
    // here. Entries the caller already had in out take part in this as well.
    keepNearestPerCollider(out);
}

// length must be the distance between from and to, because the hit's fraction is scaled by it.
// prepareQueries is not called here; bulletCastClosest has already done so.
bool PhysicsImpl::bulletConvexCast(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                   const QueryFilter& f, RaycastHit& out, float length) {
    ConvexCb cb(*this, f, false);
    forEachBulletWorld([&](btCollisionWorld& w) { w.convexSweepTest(&shape, from, to, cb, 0.0f); });
    if (cb.hits.empty()) return false;
    auto& h = cb.hits[0];
    out = makeHit(h.rec, h.point, h.normal, length * h.fraction, -1);
    return true;
}

namespace {
// Gathers the colliders in contact with a probe object. self is the probe, needed to tell which
// side of a contact pair is the other object.
struct OverlapCb : btCollisionWorld::ContactResultCallback {
    const PhysicsImpl& impl;
    const QueryFilter& f;
    const btCollisionObject* self;
    std::vector<Collider*>& out;
    OverlapCb(const PhysicsImpl& i, const QueryFilter& fl, const btCollisionObject* s,
              std::vector<Collider*>& o)
        : impl(i), f(fl), self(s), out(o) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return objectPasses(static_cast<btCollisionObject*>(p->m_clientObject), f);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // A positive distance is a gap between the surfaces, a negative one is penetration. Gaps
        // up to 0.0001 still count as touching.
        if (cp.getDistance() > 1e-4f) return 0;
        // The probe may be either object of the pair, and the index must be taken from the same
        // side as the other object.
        bool firstIsSelf = w0->getCollisionObject() == self;
        const btCollisionObject* o = firstIsSelf ? w1->getCollisionObject() : w0->getCollisionObject();
        int idx = firstIsSelf ? i1 : i0;
        ColliderRec* rec = impl.colliderOf(o, o->getUserIndex() == kObjBody ? idx : -1);
        if (!rec || !f.accepts(rec->q)) return 0;
        // One collider can yield many contact points but is listed once.
        if (std::find(out.begin(), out.end(), rec->comp) == out.end()) out.push_back(rec->comp);
        return 0;
    }
};
}  // namespace

void PhysicsImpl::bulletOverlap(btCollisionShape& shape, const btTransform& at, const QueryFilter& f,
                                std::vector<Collider*>& out) {
    prepareQueries();
    // The probe lives on the stack for this call and is not added to a world. Its own user index
    // keeps it from being taken for a collider or a body.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(at);
    probe.setUserIndex(kObjQuery);
    OverlapCb cb(*this, f, &probe, out);
    forEachBulletWorld([&](btCollisionWorld& w) { w.contactTest(&probe, cb); });
}

}  // namespace eng::detail

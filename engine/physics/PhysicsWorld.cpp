// The physics world system: stepping, settings and the query entry points with input checks.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace eng {

using detail::CastHit;
using detail::QueryFilter;

namespace {

// Checks the input of physics calls and passes them to the implementation, which holds the bodies,
// colliders and layer rules. A query is counted, rejected if it is not finite, given a unit
// direction and a filter, then answered by Bullet or by the engine's own structures according to
// backend_; internal hits are converted to RaycastHit on the way out. Single rays are sphere casts
// of radius zero, so both share one path. Changes of gravity or layer rules also touch existing
// bodies or objects, which would otherwise keep working under the old values.
bool usesBullet(QueryBackend b) { return b == QueryBackend::Bullet || b == QueryBackend::BulletGjk; }

// Kept out of line so that building the message does not burden the inlined check.
[[gnu::noinline, gnu::cold]] void reportBadInput(const char* what) {
    log::warning(std::string("Physics: rejected ") + what + " with non-finite input");
}

// Inline: rays are cast by the hundred each step.
inline bool badInput(const char* what, std::initializer_list<Vec3> vs, std::initializer_list<float> fs) {
    bool bad = false;
    for (const Vec3& v : vs) bad |= !v.isFinite();
    // Scalars are refused only when NaN, because an infinite maxDistance is a valid way to ask for
    // an unlimited cast. Vectors must be finite in every component.
    for (float f : fs) bad |= std::isnan(f);
    if (bad) reportBadInput(what);
    return bad;
}

}  // namespace

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), impl_(std::make_unique<detail::PhysicsImpl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

// Returns null when the world or its physics system is absent, so callers must test the result.
// The system is only looked up here, not created.
PhysicsWorld* PhysicsWorld::current() {
    World* w = World::current();
    PhysicsWorld* p = w ? w->findSystem<PhysicsWorld>() : nullptr;
    // Queried before anything physical was made: answering from a fresh empty system would hide
    // a world set up without physics.
    if (!p) log::error(w ? "Physics: the world has no physics system" : "Physics: no world to query");
    return p;
}

void PhysicsWorld::physicsStep(float dt) {
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // steps.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    impl_->step(dt);
}

void PhysicsWorld::afterPhysicsStep() { impl_->deliver(); }

void PhysicsWorld::sceneLoaded(Scene&) { synchronize(); }

void PhysicsWorld::synchronize() {
    impl_->synchronize();
    impl_->prepareQueries();
}

void PhysicsWorld::setQueryBackend(QueryBackend b) {
    backend_ = b;
    // The ray grid stays on for every backend except FastHierarchy, which sends rays through the
    // hierarchy instead.
    impl_->rayGrid = b != QueryBackend::FastHierarchy;
}

Vec3 PhysicsWorld::gravity() const { return detail::fromBt(impl_->dyn->getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
    if (!g.isFinite()) {
        log::warning("Physics: rejected non-finite gravity");
        return;
    }
    impl_->dyn->setGravity(detail::bt(g));
    for (auto& b : impl_->bodies) b->markDirty();  // per-body gravity is refreshed on rebuild
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log::warning("Physics: layer out of range in ignoreLayerCollision");
        return;
    }
    // Both directions are changed together, which keeps the matrix symmetric: ignoring 3 against 8
    // clears bit 8 in row 3 and bit 3 in row 8.
    auto& m = impl_->layerMatrix;
    if (ignore) {
        m[a] &= ~layerBit(b);
        m[b] &= ~layerBit(a);
    } else {
        m[a] |= layerBit(b);
        m[b] |= layerBit(a);
    }
    // Existing pairs of those layers are rebuilt under the new rule.
    for (auto& c : impl_->colliders)
        if (c->object && (c->layer == a || c->layer == b)) impl_->readdObject(c->object.get());
    for (auto& bd : impl_->bodies)
        if (bd->inWorld && (bd->layer == a || bd->layer == b)) impl_->readdObject(bd->rb.get());
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    // Layers out of range are reported as not ignored.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !impl_->layersCollide(a, b);
}

// The index is wrapped into 0 to 31, so layer 33 reads row 1.
LayerMask PhysicsWorld::layerCollisionMask(int layer) const { return impl_->layerMatrix[layer & 31]; }

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::staticColliderCount() const {
    int n = 0;
    for (auto& c : impl_->colliders) n += c->place == detail::Place::Static;
    return n;
}

// Joins two sets of counters: the step and rebuild figures kept by the implementation, and the
// queries counted at the entry points here.
PhysicsWorld::QueryStats PhysicsWorld::queryStats() const {
    QueryStats s;
    s.steps = impl_->steps;
    s.movingRebuilds = impl_->movingRebuilds;
    s.movingRefits = impl_->movingFullRefits;
    s.movingSingleRefits = impl_->movingSingleRefits;
    s.movingShapes = static_cast<int>(impl_->movingShapes.size());
    s.bodyRebuilds = impl_->bodyRebuilds;
    s.rays = asked_.rays;
    s.sphereSweeps = asked_.sphereSweeps;
    s.capsuleSweeps = asked_.capsuleSweeps;
    s.overlaps = asked_.overlaps;
    return s;
}

// ------------------------------------------------------------------ queries

static QueryFilter makeFilter(LayerMask mask, QueryTriggers t, bool global) {
    QueryFilter f;
    f.mask = mask;
    // An explicit choice by the caller wins; the world's setting matters only for UseGlobal.
    f.hitTriggers = t == QueryTriggers::Collide || (t == QueryTriggers::UseGlobal && global);
    return f;
}

// A radius of exactly zero makes sphereCast count and report this as a ray.
bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance,
                           LayerMask mask, QueryTriggers triggers) {
    return sphereCast(origin, 0.0f, direction, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers) {
    return sphereCastAll(origin, 0.0f, direction, maxDistance, mask, triggers);
}

void PhysicsWorld::raycastDistances(const Vec3& origin, const Vec3* directions, int count, float maxDistance,
                                    float* distances, LayerMask mask, QueryTriggers triggers) {
    if (count <= 0) return;
    // Filled before any check, so a refused fan, a bad direction or a miss on the Bullet path
    // reads as a clear ray.
    for (int i = 0; i < count; ++i) distances[i] = kInfinity;
    if (badInput("ray fan", {origin}, {maxDistance}) || !(maxDistance > 0.0f)) return;
    if (usesBullet(backend_)) {  // counted ray by ray
        RaycastHit h;
        for (int i = 0; i < count; ++i)
            if (raycast(origin, directions[i], &h, maxDistance, mask, triggers)) distances[i] = h.distance;
        return;
    }
    // The whole fan is counted at once, including directions that are skipped below.
    asked_.rays += count;
    // The directions made unit as raycast() makes them; a bad one stays clear, as its ray would.
    constexpr int kChunk = 32;
    Vec3 unit[kChunk];
    int index[kChunk];
    QueryFilter f = makeFilter(mask, triggers, queriesHitTriggers);
    // Works in fixed chunks to keep the scratch arrays on the stack: 70 directions are handled as
    // 32, 32 and 6.
    for (int first = 0; first < count; first += kChunk) {
        int n = 0;
        for (int i = first; i < std::min(count, first + kChunk); ++i) {
            if (badInput("ray", {directions[i]}, {})) continue;
            float dl = directions[i].length();
            if (dl < 1e-7f) continue;
            unit[n] = directions[i] / dl;
            // Usable directions are packed together, so their original places must be kept. If
            // direction 1 of 3 is bad, index holds 0 and 2, and the second result goes to
            // distances[2].
            index[n++] = i;
        }
        float found[kChunk];
        impl_->rayFanDistances(origin, unit, n, maxDistance, f, found);
        for (int k = 0; k < n; ++k) distances[index[k]] = found[k];
    }
}

// Returns the number of rays that hit. hits[i] is written only where found[i] is true, so entries
// of missed rays keep what the caller had in them.
int PhysicsWorld::raycastEach(const Vec3* origins, const Vec3* directions, const float* maxDistances,
                              int count, RaycastHit* hits, bool* found, LayerMask mask,
                              QueryTriggers triggers) {
    int total = 0;
    if (usesBullet(backend_)) {
        // found[i] is assigned and added to the total in one expression, a hit counting as 1.
        for (int i = 0; i < count; ++i)
            total += found[i] = raycast(origins[i], directions[i], &hits[i], maxDistances[i], mask, triggers);
        return total;
    }
    // Each ray checked and made unit as raycast() does; a bad one misses, as its ray would. (Small
    // chunks: the scratch below is cleared at every call, and a sensor fan has 7 rays.)
    constexpr int kChunk = 8;
    Vec3 o[kChunk], d[kChunk];
    float len[kChunk];
    int index[kChunk];
    CastHit casts[kChunk];
    bool hit[kChunk];
    QueryFilter f = makeFilter(mask, triggers, queriesHitTriggers);
    for (int first = 0; first < count; first += kChunk) {
        int n = 0;
        for (int i = first; i < std::min(count, first + kChunk); ++i) {
            found[i] = false;
            ++asked_.rays;
            // The zero takes the place of the radius that sphereCast would check.
            if (badInput("ray", {origins[i], directions[i]}, {0.0f, maxDistances[i]})) continue;
            float dl = directions[i].length();
            if (dl < 1e-7f || !(maxDistances[i] > 0.0f)) continue;
            o[n] = origins[i];
            d[n] = directions[i] / dl;
            len[n] = maxDistances[i];
            index[n++] = i;
        }
        impl_->castClosestRays(o, d, len, n, f, casts, hit);
        for (int k = 0; k < n; ++k) {
            if (!hit[k]) continue;
            found[index[k]] = true;
            // Results come back in packed order and are put at the caller's own index.
            hits[index[k]] = impl_->toHit(casts[k]);
            ++total;
        }
    }
    return total;
}

// The direction is made unit and the length becomes the maximum distance, so hit->distance is
// measured from start. Points that coincide give no direction and count as a miss.
bool PhysicsWorld::linecast(const Vec3& start, const Vec3& end, RaycastHit* hit, LayerMask mask,
                            QueryTriggers triggers) {
    if (badInput("line test", {start, end}, {})) return false;
    Vec3 d = end - start;
    float len = d.length();
    if (len < 1e-7f) return false;
    return raycast(start, d / len, hit, len, mask, triggers);
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit,
                              float maxDistance, LayerMask mask, QueryTriggers triggers) {
    // Counted before the checks, so refused casts are included. A negative radius counts as a
    // sphere sweep although it is clamped to zero below.
    ++(radius != 0.0f ? asked_.sphereSweeps : asked_.rays);
    if (badInput(radius != 0.0f ? "sphere cast" : "ray", {origin, direction}, {radius, maxDistance}))
        return false;
    float dl = direction.length();
    if (dl < 1e-7f || !(maxDistance > 0.0f)) return false;
    // With a unit direction, maxDistance is a true length: direction (0, 0, 5) and a maximum of 10
    // reach 10 units, not 50.
    Vec3 d = direction / dl;
    radius = std::max(radius, 0.0f);
    QueryFilter f = makeFilter(mask, triggers, queriesHitTriggers);
    if (usesBullet(backend_)) {
        // The result goes to a local first, so the caller's hit is unchanged on a miss.
        RaycastHit h;
        if (!impl_->bulletCastClosest(origin, d, maxDistance, radius, f, h,
                                      backend_ == QueryBackend::BulletGjk))
            return false;
        if (hit) *hit = h;
        return true;
    }
    CastHit c;
    if (!impl_->castClosest(origin, d, maxDistance, radius, f, c)) return false;
    if (hit) *hit = impl_->toHit(c);
    return true;
}

// Prepares its input as sphereCast does, but gathers hits into a list; refused input gives an
// empty one.
std::vector<RaycastHit> PhysicsWorld::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, LayerMask mask,
                                                    QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    ++(radius != 0.0f ? asked_.sphereSweeps : asked_.rays);
    if (badInput(radius != 0.0f ? "sphere cast" : "ray", {origin, direction}, {radius, maxDistance}))
        return out;
    float dl = direction.length();
    if (dl < 1e-7f || !(maxDistance > 0.0f)) return out;
    Vec3 d = direction / dl;
    radius = std::max(radius, 0.0f);
    QueryFilter f = makeFilter(mask, triggers, queriesHitTriggers);
    if (usesBullet(backend_)) {
        impl_->bulletCastAll(origin, d, maxDistance, radius, f, out, backend_ == QueryBackend::BulletGjk);
        return out;
    }
    std::vector<CastHit> hits;
    impl_->castAll(origin, d, maxDistance, radius, f, hits);
    out.reserve(hits.size());
    for (auto& h : hits) out.push_back(impl_->toHit(h));
    return out;
}

// p1 and p2 are the centres of the end caps, so the whole capsule is longer than their distance by
// twice the radius.
bool PhysicsWorld::capsuleCast(const Vec3& p1, const Vec3& p2, float radius, const Vec3& direction,
                               RaycastHit* hit, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    ++asked_.capsuleSweeps;
    if (badInput("capsule cast", {p1, p2, direction}, {radius, maxDistance})) return false;
    float dl = direction.length();
    if (dl < 1e-7f || !(maxDistance > 0.0f)) return false;
    Vec3 d = direction / dl;
    radius = std::max(radius, 1e-4f);
    Vec3 axis = p2 - p1;
    float len = axis.length();
    // Caps that coincide give no axis to orient, so this becomes a sphere cast, which adds to the
    // sphere sweep count as well.
    if (len < 1e-6f) return sphereCast(p1, radius, d, hit, maxDistance, mask, triggers);
    QueryFilter f = makeFilter(mask, triggers, queriesHitTriggers);
    if (!usesBullet(backend_)) {
        CastHit c;
        if (!impl_->castCapsuleClosest(p1, p2, radius, d, maxDistance, f, c)) return false;
        if (hit) *hit = impl_->toHit(c);
        return true;
    }
    impl_->prepareQueries();
    // Bullet's capsule stands along Y and takes the distance between the cap centres as its
    // height, without the caps. Hence len is passed as it is and the shape is turned from up to
    // the axis.
    btCapsuleShape shape(radius, len);
    Quat q = Quat::fromToRotation(Vec3::up(), axis / len);
    Vec3 c = (p1 + p2) * 0.5f;
    // Bullet needs a finite end position, and an infinite distance times a zero component would
    // give NaN, so the sweep is cut at 100000 units.
    float far = std::min(maxDistance, 1e5f);
    RaycastHit h;
    if (!impl_->bulletConvexCast(shape, detail::bt(c, q), detail::bt(c + d * far, q), f, h, far))
        return false;
    if (hit) *hit = h;
    return true;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) {
    ++asked_.overlaps;
    std::vector<Collider*> out;
    if (badInput("sphere overlap", {center}, {radius})) return out;
    // A radius of zero is allowed and tests a point; on the Bullet path it becomes a tiny sphere.
    if (radius < 0.0f) return out;
    QueryFilter f = makeFilter(mask, triggers, queriesHitTriggers);
    if (usesBullet(backend_)) {
        btSphereShape s(std::max(radius, 1e-4f));
        impl_->bulletOverlap(s, detail::bt(center, Quat::identity()), f, out);
        return out;
    }
    std::vector<const detail::QShape*> shapes;
    impl_->overlapSphere(center, radius, f, shapes);
    for (const auto* s : shapes) {
        Collider* c = static_cast<detail::ColliderRec*>(s->owner)->comp;
        // Several shapes may lead to the same collider, so each collider is added only once, in
        // the order first found.
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

// Gathers the full overlap list just to see whether it is empty, and counts as one overlap query.
bool PhysicsWorld::checkSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers) {
    return !overlapSphere(center, radius, mask, triggers).empty();
}

std::vector<Collider*> PhysicsWorld::overlapBox(const Vec3& center, const Vec3& halfExtents,
                                                const Quat& rotation, LayerMask mask,
                                                QueryTriggers triggers) {
    ++asked_.overlaps;
    std::vector<Collider*> out;
    if (badInput("box overlap", {center, halfExtents}, {rotation.x, rotation.y, rotation.z, rotation.w}))
        return out;
    // Signs are dropped and each half extent is at least 0.1 mm, so a flat box still has volume.
    Vec3 h = Vec3::max(Vec3(std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)),
                       Vec3(1e-4f, 1e-4f, 1e-4f));
    QueryFilter f = makeFilter(mask, triggers, queriesHitTriggers);
    btBoxShape box(detail::bt(h));
    // Bullet's margin has to fit inside the box. Half extents of (0.05, 1, 1) give a margin of
    // 0.01, while a box of 1 in every direction gets 0.04.
    box.setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.2f));
    // The implicit dimensions exclude the margin, so it is subtracted here to keep the outer
    // surface at h: 0.04 plus 0.01 gives 0.05 again.
    box.setImplicitShapeDimensions(detail::bt(h) -
                                   btVector3(box.getMargin(), box.getMargin(), box.getMargin()));
    // Box overlaps go to Bullet whichever backend is selected. The rotation is normalised first
    // because callers may pass one that is not of unit length.
    impl_->bulletOverlap(box, detail::bt(center, rotation.normalized()), f, out);
    return out;
}

}  // namespace eng

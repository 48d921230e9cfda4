// Character capsule: collide-and-slide in three passes (step up, slide sideways, settle down).
#include "engine/physics/CharacterCapsule.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"

namespace eng {

using detail::bt;
using detail::fromBt;

// Moves an upright capsule through the world by sweeping its shape and correcting the path at each
// hit. simpleMove turns a velocity and its own accumulated fall speed into a displacement for
// move, which pushes the capsule out of overlaps, then runs the three passes on a working centre
// and writes the result to the object, the Bullet object and the query shape together. The
// grounded state left by one move decides whether the next may climb steps, snap down to the
// ground or restart its fall speed, so moves depend on their order.
CharacterCapsule::CharacterCapsule() { setCenter(Vec3(0, 1, 0)); }

// Copies settings only: grounded state, flags, velocity and fall speed start at their defaults, so
// the clone is not grounded until its first move finds ground.
CharacterCapsule::CharacterCapsule(const CharacterCapsule& o)
    : Collider(o),
      stepOffset(o.stepOffset),
      slopeLimit(o.slopeLimit),
      skinWidth(o.skinWidth),
      minMoveDistance(o.minMoveDistance),
      radius_(o.radius_),
      height_(o.height_) {}

void CharacterCapsule::setRadius(float r) {
    if (!std::isfinite(r)) return;
    // The sign is dropped and the radius kept to at least 1 mm, so the shape never becomes a bare
    // line.
    radius_ = std::max(std::fabs(r), 1e-3f);
    settingsChanged();
}

void CharacterCapsule::setHeight(float h) {
    if (!std::isfinite(h)) return;
    height_ = std::fabs(h);
    settingsChanged();
}

namespace {

// One collider that excludes the layer is enough to let the mover through the whole body.
bool excludes(const detail::BodyRec& b, LayerMask layer) {
    for (const detail::ColliderRec* c : b.colliders)
        if (c->comp->excludeLayers() & layer) return true;
    return false;
}

// Pushes out of whatever the capsule already overlaps.
struct PenetrationCb : btCollisionWorld::ContactResultCallback {
    const detail::QueryFilter& f;
    const btCollisionObject* self;
    btVector3 push{0, 0, 0};
    PenetrationCb(const detail::QueryFilter& fl, const btCollisionObject* s) : f(fl), self(s) {}
    // Colliders go through the query filter; bodies are tested by their layer and by the
    // exclusions of their colliders. Objects of other kinds are ignored.
    bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (o == self) return false;
        if (o->getUserIndex() == detail::kObjCollider)
            return f.accepts(static_cast<const detail::ColliderRec*>(o->getUserPointer())->q);
        if (o->getUserIndex() == detail::kObjBody)
            return ((f.mask >> static_cast<const detail::BodyRec*>(o->getUserPointer())->layer) & 1u) &&
                   !excludes(*static_cast<const detail::BodyRec*>(o->getUserPointer()), f.moverLayer);
        return false;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float d = cp.getDistance();
        // Touching contacts and overlaps under 0.1 mm are left alone.
        if (d >= -1e-4f) return 0;
        // Normal on B points from B to A; we want the direction that moves us out.
        btVector3 n = w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        btVector3 want = n * (-d);
        // Keeps the largest push per axis instead of the sum, so two contacts 0.02 deep in the
        // same floor lift the capsule by 0.02, not 0.04.
        for (int a = 0; a < 3; ++a)
            if (std::fabs(want[a]) > std::fabs(push[a])) push[a] = want[a];
        return 0;
    }
};

}  // namespace

// vel.y is ignored: the vertical part comes from fallSpeed_. On the ground that restarts at zero
// before gravity is added, so with -9.81 and a 0.02 s frame the capsule still presses down by
// about 0.004 and finds its ground again.
uint32_t CharacterCapsule::simpleMove(const Vec3& vel) {
    float dt = time().deltaTime;
    if (grounded_) fallSpeed_ = 0.0f;
    PhysicsWorld* pw = world().findSystem<PhysicsWorld>();
    fallSpeed_ += (pw ? pw->gravity().y : -9.81f) * dt;
    return move(Vec3(vel.x * dt, fallSpeed_ * dt, vel.z * dt));
}

uint32_t CharacterCapsule::move(const Vec3& disp) {
    SceneObject& o = object();
    if (!disp.isFinite()) {
        log::warning("CharacterCapsule '" + o.name + "': rejected non-finite move");
        return flags_;
    }
    float dt = time().deltaTime;
    detail::ColliderRec* rec = record();
    // Without an active physics record there is nothing to sweep, so the object takes the whole
    // displacement.
    if (!rec || !isActiveAndEnabled()) {
        o.setPosition(o.position() + disp);
        flags_ = CollidedNone;
        return flags_;
    }
    detail::PhysicsImpl& impl = *rec->impl;
    // A move is the game's own change of the world, at a moment it decides: Bullet catches up here.
    impl.syncBullet();
    impl.prepareQueries();
    if (!rec->valid || !rec->object) {
        o.setPosition(o.position() + disp);
        flags_ = CollidedNone;
        return flags_;
    }
    // A move that is too short returns the flags of the previous one. With the default of 0 no
    // move is skipped.
    if (disp.length() < minMoveDistance) return flags_;

    // All passes work on the shape's centre, not on the object's position; only the difference is
    // applied to the object at the end.
    const Vec3 start = o.position() + o.rotation() * rec->shapeOffset;
    if (!start.isFinite()) {
        log::warning("CharacterCapsule '" + o.name + "': rejected non-finite position");
        return flags_;
    }
    Vec3 c = start;
    auto* shape = static_cast<btConvexShape*>(rec->shape.get());
    detail::QueryFilter f;
    f.mask = impl.layerMatrix[rec->layer];
    f.moverLayer = layerBit(rec->layer);
    f.hitTriggers = false;
    f.ignoreCollider = rec;
    const float skin = std::max(skinWidth, 1e-4f);
    const float cosLimit = std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * kDeg2Rad);

    // The rotation is the identity because the capsule stays upright however the object is turned.
    // The bounding box must follow, or the contact test would look for neighbours at the old
    // place.
    auto place = [&](const Vec3& at) {
        rec->object->setWorldTransform(bt(at, Quat::identity()));
        impl.dyn->updateSingleAabb(rec->object.get());
    };
    auto sweep = [&](const Vec3& from, const Vec3& delta, RaycastHit& h) {
        float len = delta.length();
        if (len < 1e-6f) return false;
        if (!impl.bulletConvexCast(*shape, bt(from, Quat::identity()), bt(from + delta, Quat::identity()), f,
                                   h, len))
            return false;
        // Face the normal against the motion.
        if (Vec3::dot(h.normal, delta) > 0.0f) h.normal = -h.normal;
        return true;
    };

    // Start from a free spot.
    for (int i = 0; i < 3; ++i) {
        place(c);
        PenetrationCb cb(f, rec->object.get());
        impl.dyn->contactTest(rec->object.get(), cb);
        Vec3 push = fromBt(cb.push);
        if (push.sqrLength() < 1e-10f) break;
        c += push + push.normalized() * (skin * 0.5f);
    }

    uint32_t flags = CollidedNone;
    Vec3 horiz{disp.x, 0.0f, disp.z};
    float vy = disp.y;
    // Steps are climbed only from the ground and with sideways motion, so a falling capsule is not
    // lifted onto ledges.
    bool stepping = grounded_ && horiz.sqrLength() > 1e-10f && stepOffset > 0.0f;

    // 1. Up: the step allowance plus any upward motion.
    float rise = (stepping ? stepOffset : 0.0f) + std::max(vy, 0.0f);
    float stepLift = 0.0f;
    if (rise > 0.0f) {
        RaycastHit h;
        float lifted = rise;
        if (sweep(c, Vec3(0, rise, 0), h)) {
            lifted = std::max(0.0f, h.distance - skin);
            flags |= CollidedAbove;
        }
        c.y += lifted;
        // Only the step's share of the lift is undone later; the upward motion asked for stays.
        // With a step of 0.3, vy of 0.1 and a ceiling that allows 0.25, stepLift is 0.15.
        if (stepping) stepLift = std::max(0.0f, lifted - std::max(vy, 0.0f));
    }

    // 2. Sideways, sliding along what is hit.
    Vec3 rem = horiz;
    for (int i = 0; i < 4 && rem.sqrLength() > 1e-12f; ++i) {
        RaycastHit h;
        float len = rem.length();
        Vec3 dir = rem / len;
        if (!sweep(c, rem, h)) {
            c += rem;
            break;
        }
        // Stops one skin before the surface: a hit at 0.5 with a skin of 0.02 gives 0.48.
        float travel = std::max(0.0f, h.distance - skin);
        c += dir * travel;
        Vec3 n = h.normal;
        bool walkable = n.y >= cosLimit;
        if (!walkable) {
            flags |= CollidedSides;
            // Steep surfaces are treated as upright walls, so sideways motion cannot climb them.
            // If the normal has no horizontal part left, there is no direction to slide in and the
            // pass ends.
            n.y = 0.0f;
            n = n.normalized();
            if (n.sqrLength() < 0.5f) break;
        }
        Vec3 left = dir * (len - travel);
        // Removes the part that runs into the surface: (0.3, 0, 0.4) left against a wall with
        // normal (-1, 0, 0) becomes (0, 0, 0.4).
        rem = left - n * Vec3::dot(left, n);
        if (!walkable) rem.y = 0.0f;
    }

    // 3. Down: undo the step allowance, apply downward motion, and follow the ground down
    // ramps and stairs while standing on it.
    float fall = stepLift + std::max(-vy, 0.0f);
    // Upward motion turns the snap off, or a jump would be pulled back to the ground.
    float snap = (grounded_ && vy <= 0.0f) ? stepOffset : 0.0f;
    float probe = fall + snap + 2.0f * skin;
    bool ground = false;
    RaycastHit h;
    // Standing on a kerb or step edge counts as ground: the contact is no higher than a step
    // above where the feet were.
    const float footY = start.y - std::max(height_ * 0.5f, radius_);
    // Steep surfaces are not ground: the capsule slides down along them.
    Vec3 want(0.0f, -fall, 0.0f);
    float extra = probe - fall;  // looked at for ground, not travelled unless ground is there
    for (int i = 0; i < 3; ++i) {
        float wl = want.length();
        float len = wl + extra;
        if (len < 1e-6f) break;
        Vec3 dir = i == 0 || wl < 1e-6f ? Vec3(0, -1, 0) : want / wl;
        // Nothing below within reach: only the real fall is travelled. With a fall of 0.3, a snap
        // of 0.3 and a skin of 0.02 the probe is 0.64 long, yet the capsule drops 0.3.
        if (!sweep(c, dir * len, h)) {
            c += want;
            break;
        }
        float dist = std::max(0.0f, h.distance - skin);
        bool edge = h.point.y <= footY + stepOffset + skin;
        if (h.normal.y >= cosLimit || edge) {
            // Ground was found, so the capsule may go beyond its fall into the extra length, which
            // keeps it on descending stairs.
            c += dir * std::min(dist, len);
            ground = true;
            flags |= CollidedBelow;
            break;
        }
        float moved = std::min(dist, wl);
        c += dir * moved;
        flags |= CollidedSides;
        Vec3 rest = dir * (wl - moved);
        // What is left of the fall is turned along the steep surface. The extra reach is dropped,
        // so later passes cover only this remainder.
        want = rest - h.normal * Vec3::dot(rest, h.normal);
        extra = 0.0f;
    }

    grounded_ = ground;
    flags_ = flags;
    // Measured from the start, so the push out of overlaps also counts in the object's movement
    // and in velocity().
    Vec3 delta = c - start;
    o.setPosition(o.position() + delta);
    place(c);
    impl.updateQueryShape(*rec, c, Quat::identity());
    rec->poseVersion = o.poseVersion();
    velocity_ = dt > 0.0f ? delta / dt : Vec3{};
    return flags;
}

}  // namespace eng

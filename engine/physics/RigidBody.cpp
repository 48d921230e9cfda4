// Rigid body component: settings, state and forces, forwarded to the Bullet body when it exists.
#include "engine/physics/RigidBody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/scene/SceneObject.h"

namespace eng {

using detail::bt;
using detail::fromBt;

namespace {
bool finiteQ(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

// The settings are copied whole, then both velocities are read again through the accessors: while
// the source is simulated its real motion is in the Bullet body, and s_ only holds what was last
// set. rec_ keeps its null default, so two components never share one record.
RigidBody::RigidBody(const RigidBody& o) : Behaviour(o), s_(o.s_) {
    s_.velocity = o.velocity();
    s_.angularVelocity = o.angularVelocity();
}

RigidBody::~RigidBody() {
    if (rec_) rec_->impl->removeBody(rec_);
}

void RigidBody::onEnable() {
    if (!rec_) world().system<PhysicsWorld>().impl().addBody(this);
}

void RigidBody::onDisable() {
    if (rec_) rec_->impl->removeBody(rec_);
}

// The Bullet body, only when it exists and is in the world; otherwise null, which sends callers
// back to the stored settings or the object's pose.
static btRigidBody* live(detail::BodyRec* r) { return r && r->rb && r->inWorld ? r->rb.get() : nullptr; }

// NaN and infinity are dropped and the old mass stays. The floor keeps the mass positive, because
// Bullet takes a mass of zero to mean an immovable body. The value is stored at once, but the
// Bullet body is only marked dirty here.
void RigidBody::setMass(float kg) {
    if (!std::isfinite(kg)) return;
    s_.mass = std::max(kg, 1e-3f);
    if (rec_) rec_->markDirty();
}

void RigidBody::setDrag(float d) {
    if (!std::isfinite(d)) return;
    s_.drag = std::max(d, 0.0f);
    if (rec_) rec_->markDirty();
}

void RigidBody::setAngularDrag(float d) {
    if (!std::isfinite(d)) return;
    s_.angularDrag = std::max(d, 0.0f);
    if (rec_) rec_->markDirty();
}

void RigidBody::setUseGravity(bool on) {
    s_.useGravity = on;
    if (auto* rb = live(rec_)) {
        // Bullet keeps a gravity vector per body, so the switch needs no rebuild. A kinematic body
        // gets zero whatever the flag says.
        rb->setGravity(on && !s_.kinematic ? rec_->impl->dyn->getGravity() : btVector3(0, 0, 0));
        // A sleeping body is not integrated, so without waking it would hang where it is.
        if (on) rb->activate(true);
    }
}

void RigidBody::setKinematic(bool on) {
    // Repeating the current value must not clear the velocities or mark the body dirty.
    if (s_.kinematic == on) return;
    if (!on) {
        // Becoming dynamic starts from rest.
        s_.velocity = {};
        s_.angularVelocity = {};
    }
    s_.kinematic = on;
    if (rec_) rec_->markDirty();
}

void RigidBody::setContinuousCollision(bool on) {
    s_.continuous = on;
    if (rec_) rec_->markDirty();
}

void RigidBody::setFreezeRotation(bool on) {
    s_.freezeRotation = on;
    if (auto* rb = live(rec_)) {
        rb->setAngularFactor(on ? 0.0f : 1.0f);
        // A zero angular factor only blocks later changes to the spin; the spin the body already
        // has must be cleared too. Unfreezing does not bring it back.
        if (on) rb->setAngularVelocity(btVector3(0, 0, 0));
    }
}

// An explicitly set centre wins, then the one held by the record, then the object's origin.
Vec3 RigidBody::centerOfMass() const {
    if (s_.comSet) return s_.com;
    return rec_ ? rec_->com : Vec3{};
}

void RigidBody::setCenterOfMass(const Vec3& local) {
    if (!local.isFinite()) {
        log::warning("RigidBody '" + object().name + "': rejected non-finite centre of mass");
        return;
    }
    s_.comSet = true;
    s_.com = local;
    if (rec_) rec_->markDirty();
}

void RigidBody::resetCenterOfMass() {
    s_.comSet = false;
    if (rec_) rec_->markDirty();
}

Vec3 RigidBody::worldCenterOfMass() const {
    // Bullet places a body's origin at its centre of mass, so no offset is added.
    if (auto* rb = live(rec_)) return fromBt(rb->getWorldTransform().getOrigin());
    return object().transformPoint(centerOfMass());
}

Vec3 RigidBody::velocity() const {
    if (auto* rb = live(rec_)) return fromBt(rb->getLinearVelocity());
    return s_.velocity;
}

void RigidBody::setVelocity(const Vec3& v) {
    if (!v.isFinite()) {
        log::warning("RigidBody '" + object().name + "': rejected non-finite velocity");
        return;
    }
    // Stored even when a Bullet body exists, so that there is a value to return without one. For a
    // kinematic body this is all that happens.
    s_.velocity = v;
    if (auto* rb = live(rec_)) {
        if (s_.kinematic) return;
        rb->setLinearVelocity(bt(v));
        // Setting zero does not wake a sleeping body.
        if (v.sqrLength() > 0) rb->activate(true);
    }
}

Vec3 RigidBody::angularVelocity() const {
    if (auto* rb = live(rec_)) return fromBt(rb->getAngularVelocity());
    return s_.angularVelocity;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    if (!w.isFinite()) {
        log::warning("RigidBody '" + object().name + "': rejected non-finite angular velocity");
        return;
    }
    s_.angularVelocity = w;
    if (auto* rb = live(rec_)) {
        if (s_.kinematic) return;
        rb->setAngularVelocity(bt(w));
        if (w.sqrLength() > 0) rb->activate(true);
    }
}

Vec3 RigidBody::pointVelocity(const Vec3& p) const {
    // Despite its name, Bullet's call takes an offset from the centre of mass in world axes and
    // returns v + w x r. A spin of (0, 2, 0) at offset (1, 0, 0) adds (0, 0, -2).
    if (auto* rb = live(rec_))
        return fromBt(rb->getVelocityInLocalPoint(bt(p) - rb->getWorldTransform().getOrigin()));
    return s_.velocity;
}

void RigidBody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    if (!f.isFinite() || !p.isFinite()) {
        log::warning("RigidBody '" + object().name + "': rejected non-finite force");
        return;
    }
    // The rebuild comes before live() is read: it can make the Bullet body anew, and a pointer
    // taken earlier would then be stale.
    if (rec_ && rec_->shapeDirty) rec_->impl->rebuildBody(*rec_);
    btRigidBody* rb = live(rec_);
    if (!rb || s_.kinematic) return;
    // The lever arm from the centre of mass, in world axes; it turns part of the push into torque.
    btVector3 rel = bt(p) - rb->getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force:
            rb->applyForce(bt(f), rel);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass, so multiplying first cancels it: 2 m/s^2 on 1000 kg is
            // applied as 2000 N.
            rb->applyForce(bt(f * s_.mass), rel);
            break;
        case ForceMode::Impulse:
            rb->applyImpulse(bt(f), rel);
            break;
        case ForceMode::VelocityChange:
            rb->applyImpulse(bt(f * s_.mass), rel);
            break;
    }
    rb->activate(true);
}

void RigidBody::addForce(const Vec3& f, ForceMode mode) {
    if (!f.isFinite()) {
        log::warning("RigidBody '" + object().name + "': rejected non-finite force");
        return;
    }
    if (rec_ && rec_->shapeDirty) rec_->impl->rebuildBody(*rec_);
    btRigidBody* rb = live(rec_);
    if (!rb || s_.kinematic) return;
    switch (mode) {
        case ForceMode::Force:
            rb->applyCentralForce(bt(f));
            break;
        case ForceMode::Acceleration:
            rb->applyCentralForce(bt(f * s_.mass));
            break;
        case ForceMode::Impulse:
            rb->applyCentralImpulse(bt(f));
            break;
        case ForceMode::VelocityChange:
            rb->applyCentralImpulse(bt(f * s_.mass));
            break;
    }
    rb->activate(true);
}

// The rotation keeps the length of the force; addForce() does the finite check and the rebuild.
void RigidBody::addRelativeForce(const Vec3& localF, ForceMode mode) { addForce(rotation() * localF, mode); }

void RigidBody::addTorque(const Vec3& t, ForceMode mode) {
    if (!t.isFinite()) {
        log::warning("RigidBody '" + object().name + "': rejected non-finite torque");
        return;
    }
    if (rec_ && rec_->shapeDirty) rec_->impl->rebuildBody(*rec_);
    btRigidBody* rb = live(rec_);
    if (!rb || s_.kinematic) return;
    switch (mode) {
        case ForceMode::Force:
            rb->applyTorque(bt(t));
            break;
        case ForceMode::Impulse:
            rb->applyTorqueImpulse(bt(t));
            break;
        case ForceMode::VelocityChange:
            // Added to the spin directly, bypassing inertia. The angular factor is zero under
            // freezeRotation, so a locked body stays locked.
            rb->setAngularVelocity(rb->getAngularVelocity() + bt(t) * rb->getAngularFactor());
            break;
        case ForceMode::Acceleration: {
            // Bullet stores the inverse inertia. Inverting it gives the torque that produces the
            // angular acceleration t whatever the body's shape. A determinant near zero has no
            // usable inverse, and the torque is skipped.
            btMatrix3x3 inertia = rb->getInvInertiaTensorWorld();
            if (std::fabs(inertia.determinant()) > 1e-20f) rb->applyTorque(inertia.inverse() * bt(t));
            break;
        }
    }
    rb->activate(true);
}

// Goes through objectPose() because the Bullet transform sits at the centre of mass, not at the
// object's origin.
Vec3 RigidBody::position() const {
    if (live(rec_)) {
        Vec3 p;
        Quat q;
        rec_->impl->objectPose(*rec_, p, q);
        return p;
    }
    return object().position();
}

Quat RigidBody::rotation() const {
    if (live(rec_)) {
        Vec3 p;
        Quat q;
        rec_->impl->objectPose(*rec_, p, q);
        return q;
    }
    return object().rotation();
}

void RigidBody::teleport(const Vec3& p, const Quat& q) {
    if (!p.isFinite() || !finiteQ(q)) {
        log::warning("RigidBody '" + object().name + "': rejected non-finite position");
        return;
    }
    Quat qn = q.normalized();
    object().setPositionAndRotation(p, qn);
    // Tests rb rather than live(), so a body that is currently out of the world is moved as well.
    if (rec_ && rec_->rb) {
        rec_->impl->teleportBody(*rec_, p, qn);
        // Read after the object was moved, so the record already counts this move as known.
        rec_->poseVersion = object().poseVersion();
        // Collider versions are kept relative to the body's: 12 against 10 is stored as 2, which
        // stays the same while both counters rise together.
        for (auto* c : rec_->colliders) c->poseVersion = c->comp->object().poseVersion() - rec_->poseVersion;
    }
}

void RigidBody::movePosition(const Vec3& p) {
    if (!p.isFinite()) {
        log::warning("RigidBody '" + object().name + "': rejected non-finite position");
        return;
    }
    // Only a kinematic body with a record can wait for the step; others jump at once and keep
    // their rotation.
    if (!s_.kinematic || !rec_) {
        teleport(p, rotation());
        return;
    }
    // Position and rotation have separate flags, so either can be requested alone. A second call
    // before the target is used replaces the first.
    rec_->hasMovePos = true;
    rec_->movePos = p;
}

void RigidBody::moveRotation(const Quat& q) {
    if (!finiteQ(q)) {
        log::warning("RigidBody '" + object().name + "': rejected non-finite rotation");
        return;
    }
    if (!s_.kinematic || !rec_) {
        teleport(position(), q);
        return;
    }
    rec_->hasMoveRot = true;
    rec_->moveRot = q.normalized();
}

bool RigidBody::isSleeping() const {
    auto* rb = live(rec_);
    // Kinematic bodies, and those not in the world, never report sleeping.
    return rb && !s_.kinematic && !rb->isActive();
}

void RigidBody::sleep() {
    if (auto* rb = live(rec_)) {
        if (s_.kinematic) return;
        // Velocities are cleared first, so the body does not resume its old motion when woken.
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setActivationState(ISLAND_SLEEPING);
    }
}

void RigidBody::wakeUp() {
    if (auto* rb = live(rec_)) rb->activate(true);
}

}  // namespace eng

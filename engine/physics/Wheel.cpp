// The wheel component and the wheel model that the physics world runs before each step
// (see Wheel.h for the model).
#include "engine/physics/Wheel.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/scene/SceneObject.h"

namespace eng {

using detail::bt;
using detail::fromBt;

// Copies the settings and leaves the physics record out, so that two wheels never refer to the
// same one; onEnable() registers the copy by itself.
Wheel::Wheel(const Wheel& o)
    : Behaviour(o),
      radius(o.radius),
      mass(o.mass),
      suspensionDistance(o.suspensionDistance),
      spring(o.spring),
      damper(o.damper),
      forwardFriction(o.forwardFriction),
      sidewaysFriction(o.sidewaysFriction),
      rollingResistance(o.rollingResistance),
      dampingRate(o.dampingRate),
      center(o.center),
      forceAppPointDistance(o.forceAppPointDistance),
      motorTorque(o.motorTorque),
      brakeTorque(o.brakeTorque),
      steerAngle(o.steerAngle) {}

Wheel::~Wheel() {
    if (rec_) rec_->impl->removeWheel(rec_);
}

void Wheel::onEnable() {
    // The check keeps a wheel that already has a record from being registered twice.
    if (!rec_) rec_ = world().system<PhysicsWorld>().impl().addWheel(this);
}

void Wheel::onDisable() {
    if (rec_) {
        rec_->impl->removeWheel(rec_);
        // Cleared so that the destructor does not remove the record again and the next onEnable()
        // makes a new one.
        rec_ = nullptr;
    }
}

bool Wheel::isGrounded() const { return rec_ && rec_->grounded; }
float Wheel::rpm() const { return rec_ ? rec_->rpm : 0.0f; }

// On false, hit is left as the caller passed it.
bool Wheel::getGroundHit(WheelHit& hit) const {
    if (!rec_ || !rec_->grounded) return false;
    hit = rec_->hit;
    return true;
}

// Prefers the body that attachWheels() found; until then the parents are searched on each call.
RigidBody* Wheel::attachedRigidBody() const {
    if (rec_ && rec_->body) return rec_->body->comp;
    return object().getComponentInParent<RigidBody>();
}

void Wheel::getWorldPose(Vec3& position, Quat& rotation) const {
    SceneObject& o = object();
    RigidBody* body = attachedRigidBody();
    Quat bq = body ? body->object().rotation() : o.rotation();
    Vec3 attach = o.transformPoint(center);
    float r = std::max(radius, 0.01f);
    float travel = std::max(suspensionDistance, 0.0f);
    float ext = travel;
    // The hit distance runs from the attachment point to the ground, so less the radius it is the
    // extension: 0.4 hit, 0.3 radius and 0.2 travel give 0.1. A wheel in the air hangs at full
    // travel.
    if (rec_ && rec_->grounded) ext = std::clamp(rec_->hitDistance - r, 0.0f, travel);
    position = attach - (bq * Vec3::up()) * ext;
    float spin = rec_ ? rec_->spinAngle : 0.0f;
    // Read from right to left: spin about the axle, then steer, then the body's rotation. Any
    // other order would tilt the axle as the wheel rolls.
    rotation =
        (bq * Quat::angleAxis(steerAngle, Vec3::up()) * Quat::angleAxis(spin, Vec3::right())).normalized();
}

namespace detail {

namespace {
// Mass felt at a point of the body when pushed along dir.
float effectiveMass(const btRigidBody& rb, const btVector3& rel, const btVector3& dir) {
    btVector3 rc = rel.cross(dir);
    float k = rb.getInvMass() + rc.dot(rb.getInvInertiaTensorWorld() * rc);
    return k > 1e-12f ? 1.0f / k : 0.0f;
}
}  // namespace

void PhysicsImpl::attachWheels() {
    // Thousands of wheels are all attached nearly always: they are walked only when one is not.
    if (!wheelsToAttach) return;
    // Cleared before the loop, so that a wheel left without a body can set it again.
    wheelsToAttach = false;
    for (auto& w : wheels) {
        if (w->body) continue;
        // Climbs from the wheel's own object, so the nearest body wins. The break only leaves the
        // component loop; the !w->body test ends the climb.
        for (SceneObject* p = &w->comp->object(); p && !w->body; p = p->parent())
            for (RigidBody* rb : p->getComponents<RigidBody>())
                if (rb->rec_ && !rb->destroyed()) {
                    w->body = rb->rec_;
                    rb->rec_->wheels.push_back(w.get());
                    break;
                }
        if (!w->body) wheelsToAttach = true;  // tried again next step
    }
}

// Suspension runs for all the wheels before any tyre, because each tyre's share of the body's mass
// needs the total load. b.rb must exist, and dt must not be zero, as it is divided by.
void PhysicsImpl::stepWheels(BodyRec& b, float dt) {
    btRigidBody& rb = *b.rb;
    bool dynamic = !b.kinematicInWorld;
    bool wantsAwake = false;  // some wheel is driven
    for (WheelRec* w : b.wheels) {
        const Wheel& c = *w->comp;
        // Nothing in the step switches a wheel on or off: read once for the loops below.
        w->active = c.isActiveAndEnabled();
        if (w->active && std::fabs(c.motorTorque) > 1e-3f) wantsAwake = true;
    }
    // Holds for the whole body: one driven wheel lifts the drivetrain drag from all of them.
    const bool released = !wantsAwake;  // throttle off: the drivetrain drags every wheel
    if (dynamic && !rb.isActive()) {
        if (!wantsAwake) return;  // parked: keep the last contact state
        rb.activate(true);
    }
    const btTransform& T = rb.getWorldTransform();
    Quat bq = fromBt(T.getRotation()).normalized();
    Vec3 up = bq * Vec3::up();
    Vec3 down = -up;
    btVector3 com = T.getOrigin();
    // Rays see only layers the body collides with, no triggers, and never the body itself, whose
    // own colliders may surround the wheels.
    QueryFilter f;
    f.mask = layerMatrix[b.layer];
    f.moverLayer = layerBit(b.layer);
    f.hitTriggers = false;
    f.ignoreBody = &b;

    // Suspension: one ray per wheel, a body's wheels cast together.
    float totalLoad = 0.0f;
    // Fixed stack arrays avoid allocating every step; ten wheels are cast as eight and then two.
    constexpr size_t kChunk = 8;
    for (size_t first = 0; first < b.wheels.size(); first += kChunk) {
        const size_t end = std::min(b.wheels.size(), first + kChunk);
        Vec3 from[kChunk], dirs[kChunk];
        float lens[kChunk];
        int ray[kChunk];
        CastHit hits[kChunk];
        bool hit[kChunk];
        int n = 0;
        for (size_t i = first; i < end; ++i) {
            WheelRec* w = b.wheels[i];
            const Wheel& c = *w->comp;
            // Maps a wheel to its ray, -1 for none. Skipped wheels leave no gap in the ray arrays:
            // with the second of three inactive the map is 0, -1, 1.
            ray[i - first] = -1;
            if (!w->active) continue;
            w->attach = c.object().transformPoint(c.center);
            w->down = down;
            if (!w->attach.isFinite()) continue;
            from[n] = w->attach;
            dirs[n] = down;
            lens[n] = std::max(c.suspensionDistance, 0.0f) + std::max(c.radius, 0.01f);
            ray[i - first] = n++;
        }
        if (n > 0) castClosestRays(from, dirs, lens, n, f, hits, hit);
        for (size_t i = first; i < end; ++i) {
            WheelRec* w = b.wheels[i];
            const Wheel& c = *w->comp;
            if (!w->active) {
                w->grounded = false;
                continue;
            }
            float travel = std::max(c.suspensionDistance, 0.0f);
            const int k = ray[i - first];
            // Read before compression is overwritten; the damper needs the change over this step.
            float prev = w->compression;
            if (k >= 0 && hit[k]) {
                const CastHit& h = hits[k];
                w->grounded = true;
                w->hitDistance = h.h.t;
                // With 0.2 travel and 0.3 radius the ray is 0.5 long, and a hit at 0.4 means 0.1
                // of compression.
                w->compression = std::clamp(lens[k] - h.h.t, 0.0f, travel);
                float speed = (w->compression - prev) / dt;
                // Going from 0.09 to 0.1 in 0.02 s is 0.5 m/s; a spring of 35000 and a damper of
                // 4500 then give 3500 + 2250 = 5750 N. Rebound makes the damper term negative, and
                // the floor keeps the ground from pulling the body down.
                w->load = std::max(0.0f, c.spring * w->compression + c.damper * speed);
                w->hit.point = h.h.point;
                w->hit.normal = h.h.normal;
                w->hit.force = w->load;
                w->hit.collider = static_cast<ColliderRec*>(h.shape->owner)->comp;
                w->hit.forwardSlip = w->hit.sidewaysSlip = 0.0f;
                totalLoad += w->load;
            } else {
                w->grounded = false;
                w->compression = 0.0f;
                w->load = 0.0f;
            }
        }
    }

    // Tyres.
    for (WheelRec* w : b.wheels) {
        const Wheel& c = *w->comp;
        if (!w->active) continue;
        float r = std::max(c.radius, 0.01f);
        // A solid disc, half m r^2: 20 kg at 0.3 m gives 0.9. The floor keeps the divisions below
        // finite.
        float inertia = std::max(0.5f * c.mass * r * r, 1e-3f);
        if (!w->grounded || !dynamic) {
            // Free wheel: the motor spins it, the brake, bearing friction and damping stop it.
            float torque = c.motorTorque;
            // The torque that brings the spin to exactly zero within this step. Capping the brake
            // with it stops the wheel without turning it backwards.
            float stop = std::fabs(w->omega) * inertia / dt;
            float damping = released ? std::max(c.dampingRate, 0.0f) * std::fabs(w->omega) : 0.0f;
            float brake = std::min(std::max(c.brakeTorque, 0.0f) + 0.5f * inertia + damping, stop);
            torque -= (w->omega > 0 ? 1.0f : -1.0f) * brake;
            w->omega += torque / inertia * dt;
            if (!dynamic && w->grounded) w->omega = 0.0f;
        } else {
            Vec3 n = w->hit.normal;
            Vec3 p = w->hit.point;
            Quat sq = bq * Quat::angleAxis(c.steerAngle, Vec3::up());
            Vec3 fwd = Vec3::projectOnPlane(sq * Vec3::forward(), n).normalized();
            // When the wheel's heading is almost parallel to the normal, its projection vanishes,
            // so forward is derived from the axle instead.
            if (fwd.sqrLength() < 0.5f) fwd = Vec3::cross(sq * Vec3::right(), n).normalized();
            Vec3 side = Vec3::cross(n, fwd);
            btVector3 rel = bt(p) - com;
            Vec3 v = fromBt(rb.getVelocityInLocalPoint(rel));
            // Standing on another body: speeds are relative to it.
            btRigidBody* ground = nullptr;
            if (ColliderRec* cr = w->hit.collider ? w->hit.collider->record() : nullptr) {
                if (cr->body && cr->body->rb && cr->body->inWorld) {
                    btRigidBody* g = cr->body->rb.get();
                    v -= fromBt(g->getVelocityInLocalPoint(bt(p) - g->getWorldTransform().getOrigin()));
                    // A kinematic ground still counts in the relative speed but receives no
                    // reaction force.
                    if (!cr->body->kinematicInWorld) ground = g;
                }
            }
            float vLong = Vec3::dot(v, fwd), vLat = Vec3::dot(v, side);
            // Each wheel answers for its part of the mass; four equally loaded ones take 0.25
            // each. Without this, each would try to stop the whole body and together they would
            // overshoot.
            float share = totalLoad > 0.0f ? w->load / totalLoad : 0.0f;
            float mLong = effectiveMass(rb, rel, bt(fwd)) * share;
            float mLat = effectiveMass(rb, rel, bt(side)) * share;
            float N = w->load;
            float drive = c.motorTorque / r;
            // Brake and rolling losses share one cap: together they at most stop the wheel.
            float rolling = std::max(c.rollingResistance, 0.0f) * N;
            float damping = released ? std::max(c.dampingRate, 0.0f) * std::fabs(vLong) / (r * r) : 0.0f;
            float brakeCap = std::max(c.brakeTorque, 0.0f) / r + rolling + damping;
            // The force that would remove the forward speed in one step. At 2 m/s, 300 kg and 0.02
            // s it is 30000 N, so a cap of 5000 limits the brake; at 0.01 m/s it is 150 N, and the
            // brake stops the wheel without reversing it.
            float stopForce = vLong * mLong / dt;
            float brake = -std::clamp(stopForce, -brakeCap, brakeCap);
            float fx = drive + brake;
            // Asks for all the sideways speed to go in one step; the grip limit below cuts it
            // down.
            float fy = -vLat * mLat / dt;
            float gx = std::max(c.forwardFriction, 0.0f) * N, gy = std::max(c.sidewaysFriction, 0.0f) * N;
            // Both directions share one friction ellipse: using 0.6 of the forward grip and 0.8 of
            // the sideways grip gives 1, exactly the limit. With no grip, any demanded force
            // counts as far beyond it.
            float e = (gx > 0 ? (fx / gx) * (fx / gx) : (fx != 0 ? 1e9f : 0.0f)) +
                      (gy > 0 ? (fy / gy) * (fy / gy) : (fy != 0 ? 1e9f : 0.0f));
            w->sliding = e > 1.0f;
            if (w->sliding) {
                // Brings a sliding tyre to 0.85 of the limit, keeping the force's direction:
                // demands of 1.2 and 1.6 give e = 4 and k = 0.425, leaving 0.51 and 0.68.
                float k = 0.85f / std::sqrt(e);
                fx *= k;
                fy *= k;
            }
            Vec3 total = fwd * fx + side * fy + up * N;
            // Bump stop: the travel is used up, the body must not sink further.
            if (w->hitDistance <= r + 1e-3f) {
                float vn = Vec3::dot(v, n);
                // Cancels this wheel's share of the approach speed in one step, and only while the
                // body still moves into the ground.
                if (vn < 0.0f) total += n * (-vn * effectiveMass(rb, rel, bt(n)) * share / dt);
            }
            // Raising the point of application changes the lever arm to the centre of mass, and so
            // how much the tyre forces pitch and roll the body.
            Vec3 at = p + n * std::max(c.forceAppPointDistance, 0.0f);
            rb.applyForce(bt(total), bt(at) - com);
            if (ground) ground->applyForce(bt(-total), bt(p) - ground->getWorldTransform().getOrigin());
            // Wheel spin: rolls with the ground, locks under a brake that beats the grip, spins up
            // under a motor that does.
            bool locked = w->sliding && brakeCap * r > std::fabs(c.motorTorque) && c.brakeTorque > 0.0f;
            if (locked) {
                w->omega = 0.0f;
                w->hit.forwardSlip = vLong;
            } else if (w->sliding && std::fabs(drive) > std::fabs(fx)) {
                // Turns 2 rad/s faster than rolling, in the drive direction; at 0.3 m radius the
                // slip is 0.6 m/s.
                w->omega = vLong / r + (drive > 0 ? 1.0f : -1.0f) * 2.0f;
                w->hit.forwardSlip = w->omega * r - vLong;
            } else {
                w->omega = vLong / r;
                w->hit.forwardSlip = 0.0f;
            }
            w->hit.sidewaysSlip = w->sliding ? vLat : 0.0f;
            w->hit.forwardDir = fwd;
            w->hit.sidewaysDir = side;
        }
        // Kept in degrees within one turn, so the angle does not lose precision as it grows.
        w->spinAngle = std::fmod(w->spinAngle + w->omega * dt * kRad2Deg, 360.0f);
        w->rpm = w->omega * 60.0f / (2.0f * kPi);
    }
}

}  // namespace detail
}  // namespace eng

// Driving, wheel visuals, stuck detection and the rescue teleport of the player's car.
#include "game/player/CarController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/player/CarWheels.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/player/TrafficDriverLink.h"
#include "game/road/Path.h"

namespace taxi {

using eng::Vec3;

// Turns keyboard and on-screen input into wheel torque, steering and braking, and puts a stuck car
// back on the road. onFrame stores the keyboard state, refreshes the speed and feeds the stuck
// detector, while onPhysicsStep applies the stored input to the wheels. When the detector trips,
// TeleportToSafePosition tries road nodes from the nearest outward, then rings around the car. A
// teleport that succeeds resets the detector and tells the listeners that the car is free.
CarController::CarController() {
    // Every traffic car carries one; only the car the player sits in may listen to the controls.
    setEnabled(false);
}

void CarController::onCreate() {
    // A clone must not inherit the template's listeners.
    OnStuckChanged.clear();
}

// Unset wheels are left out, so the list can be shorter than four and an index does not stand for
// a fixed corner.
std::vector<eng::Wheel*> CarController::wheels() const {
    std::vector<eng::Wheel*> out;
    for (eng::Wheel* w :
         {frontLeftWheel.get(), frontRightWheel.get(), rearLeftWheel.get(), rearRightWheel.get()})
        if (w) out.push_back(w);
    return out;
}

void CarController::findMissingWheels() {
    if (!assignWheelsByPosition(object(), frontLeftWheel, frontRightWheel, rearLeftWheel, rearRightWheel))
        eng::log::warning("CarController '" + object().name + "': fewer than four wheels found.");
}

void CarController::onFirstFrame() {
    rb_ = object().getComponent<eng::RigidBody>();
    if (auto* rb = rb_.get())
        rb->setCenterOfMass({0.0f, -0.5f, 0.0f});
    else
        eng::log::warning("CarController '" + object().name + "': No rigid body found.");
    findMissingWheels();
    syncStuckSettings();
}

// Runs again before each detector update, so a setting changed during play counts from the next
// check.
void CarController::syncStuckSettings() {
    stuck_.stuckSpeedThreshold = stuckSpeedThreshold;
    stuck_.stuckTimeRequired = stuckTimeRequired;
    stuck_.flipUpThreshold = flipUpThreshold;
    stuck_.flipTimeRequired = flipTimeRequired;
    stuck_.unstuckSpeedThreshold = unstuckSpeedThreshold;
    stuck_.unstuckConfirmTime = unstuckConfirmTime;
}

void CarController::readKeyboard() {
    auto* in = world().findSystem<eng::Input>();
    // Without an input system the stored values are cleared, or the last throttle would go on
    // driving the wheels.
    if (!in) {
        keyboardThrottle_ = keyboardSteer_ = 0.0f;
        keyboardBrake_ = false;
        return;
    }
    keyboardThrottle_ = in->axis("Vertical");
    keyboardSteer_ = in->axis("Horizontal");
    keyboardBrake_ = in->key(eng::Key::Space) || in->key(eng::Key::F);
}

void CarController::updateVisualWheels() {
    syncWheelModels({&frontLeftWheel, &frontRightWheel, &rearLeftWheel, &rearRightWheel},
                    {&frontLeftTransform, &frontRightTransform, &rearLeftTransform, &rearRightTransform},
                    {flipFrontLeft, flipFrontRight, flipRearLeft, flipRearRight});
}

void CarController::onFrame() {
    float dt = time().deltaTime;
    readKeyboard();
    updateVisualWheels();
    eng::RigidBody* rb = rb_.get();
    if (rb) {
        // From m/s to km/h: 10 m/s gives 36. The stuck detector and the roll damping take km/h,
        // the torque and steering rules m/s.
        speed = rb->velocity().length() * 3.6f;
        if (carrules::ShouldDampRoll(keyboardThrottle_, speed, mobileControls) && !rb->isKinematic())
            rb->setVelocity(rb->velocity() * carrules::RollDampFactor(dt));
    } else {
        speed = 0.0f;
    }
    // Must follow the speed update, because the detector compares this frame's speed with its
    // limits.
    stuckCheck(dt);
}

void CarController::stuckCheck(float dt) {
    syncStuckSettings();
    float upY = object().up().y;
    switch (stuck_.update(dt, EffectiveThrottle(), speed, upY)) {
        case CarStuckDetector::Change::BecameStuck:
            OnStuckChanged.invoke(true);
            // Listeners have already heard true; a successful teleport then sends false, so the
            // order of the two calls matters. If no spot is found the car stays stuck, and the
            // detector does not report it again until the car has come free.
            TeleportToSafePosition();
            break;
        case CarStuckDetector::Change::BecameFree:
            OnStuckChanged.invoke(false);
            break;
        case CarStuckDetector::Change::None:
            break;
    }
}

void CarController::onPhysicsStep() {
    eng::RigidBody* rb = rb_.get();
    // Read from the body again because speed is in km/h and only changes once a frame.
    lastVelocity_ = rb ? rb->velocity().length() : 0.0f;
    float v = lastVelocity_;

    carrules::WheelTorques t =
        carrules::DriveTorques(driveType, EffectiveThrottle(), acceleration, v, maxSpeed);
    if (auto* w = frontLeftWheel.get()) w->motorTorque = t.frontLeft;
    if (auto* w = frontRightWheel.get()) w->motorTorque = t.frontRight;
    if (auto* w = rearLeftWheel.get()) w->motorTorque = t.rearLeft;
    if (auto* w = rearRightWheel.get()) w->motorTorque = t.rearRight;

    float steer = carrules::SteerAngle(keyboardSteer_, mobileControls2, steeringAngle, v, maxSpeed);
    if (auto* w = frontLeftWheel.get()) w->steerAngle = steer;
    if (auto* w = frontRightWheel.get()) w->steerAngle = steer;

    // Braking does not cut the motor torque.
    if (keyboardBrake_ || mobileBraking) {
        ApplyBrakes();
    } else {
        // A wheel's brake torque is cleared in each step without braking, since ApplyBrakes only
        // ever sets it.
        for (eng::Wheel* w : wheels()) w->brakeTorque = 0.0f;
    }
}

void CarController::onDisable() {
    // The player has left: the car keeps none of the last controls, so a parked car does not
    // show brake lights for a pedal nobody is pressing. The on-screen pedals go back to released
    // too: their buttons vanish with the drive panel, so a held one never reports its release.
    for (eng::Wheel* w : wheels()) w->motorTorque = w->brakeTorque = 0.0f;
    mobileControls = 0.0f;
    mobileControls2 = 0.0f;
    mobileBraking = false;
}

void CarController::ApplyBrakes() {
    for (eng::Wheel* w : wheels()) w->brakeTorque = brakeForce;
}

// --- rescue teleport ---

std::vector<eng::SceneObject*> CarController::roadCandidates() const {
    std::vector<eng::SceneObject*> out;
    const auto& objects = world().activeScene().objects();
    // Shared by all three sources below, so none offers an inactive object or one about to be
    // destroyed.
    auto usable = [](const eng::SceneObject* o) {
        return o && !o->pendingDestroy() && o->activeInHierarchy();
    };
    // (a) the siblings of the first named waypoint that has a parent
    for (eng::SceneObject* o : objects) {
        if (!usable(o) || !o->parent() || o->name.find("CarWayPoint") == std::string::npos) continue;
        for (eng::SceneObject* c : o->parent()->children())
            if (usable(c)) out.push_back(c);
        // One parent is enough. Its children include the waypoint just found, so the list is not
        // empty and the two fallbacks are skipped.
        break;
    }
    // (b) the children of the first road path container
    if (out.empty())
        if (auto* path = world().findObjectOfType<Path>())
            for (eng::SceneObject* c : path->object().children())
                if (usable(c)) out.push_back(c);
    // (c) every named waypoint
    if (out.empty())
        for (eng::SceneObject* o : objects)
            if (usable(o) && o->name.find("CarWayPoint") != std::string::npos) out.push_back(o);
    return out;
}

// Colliders can sit on child objects of the car, so descendants count as well as the car itself;
// null does not.
bool CarController::belongsToThisCar(const eng::SceneObject* o) const {
    return o && (o == &object() || o->isChildOf(&object()));
}

// Only other cars block a spot: an object tagged Car, or one with a traffic driver or owned car on
// it or on a parent. Other colliders in the radius, the road included, are ignored. Without a
// physics world each spot counts as free.
bool CarController::isSpotFree(const Vec3& p) const {
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics) return true;
    for (eng::Collider* c : physics->overlapSphere(p + Vec3{0.0f, 0.5f, 0.0f}, teleportClearRadius)) {
        eng::SceneObject* o = &c->object();
        if (belongsToThisCar(o)) continue;
        if (o->compareTag("Car")) return false;
        if (o->getComponentInParent<TrafficDriverLink>() || o->getComponentInParent<PlayerOwnedCar>())
            return false;
    }
    return true;
}

// Takes the first hit that is not this car, in the order raycastAll returns them. hitPoint is
// written only on success, so a caller can fill it with a fallback beforehand.
bool CarController::groundBelow(const Vec3& from, Vec3& hitPoint) const {
    // The car's own body is not ground: a waypoint under the stuck car must not put it on its roof.
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics) return false;
    for (const eng::RaycastHit& h :
         physics->raycastAll(from, Vec3::down(), 40.0f, teleportGroundLayer, eng::QueryTriggers::Ignore)) {
        if (h.collider && belongsToThisCar(&h.collider->object())) continue;
        hitPoint = h.point;
        return true;
    }
    return false;
}

bool CarController::TeleportToSafePosition() {
    const Vec3 carPos = object().position();
    auto candidates = roadCandidates();
    if (!candidates.empty()) {
        std::vector<std::pair<float, eng::SceneObject*>> sorted;
        sorted.reserve(candidates.size());
        // Squared distances sort in the same order as distances and need no square root.
        for (eng::SceneObject* c : candidates) sorted.push_back({(c->position() - carPos).sqrLength(), c});
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [d2, node] : sorted) {
            Vec3 p = node->position();
            if (!isSpotFree(p)) continue;
            // Starts as the node's own position, which stays in use when the ray finds no ground.
            // The ray runs from 20 m above the node to 20 m below it; a hit at height 3 puts the
            // car at 3.6.
            Vec3 ground = p;
            groundBelow(p + Vec3{0.0f, 20.0f, 0.0f}, ground);
            teleportTo(ground + Vec3{0.0f, 0.6f, 0.0f});
            return true;
        }
    }
    // No free road node: search rings around the car.
    Vec3 fwd = object().forward();
    fwd.y = 0.0f;
    // A car standing on its nose or tail has almost no horizontal heading left to normalise, so
    // world forward takes its place.
    fwd = fwd.sqrLength() < 0.01f ? Vec3::forward() : fwd.normalized();
    // Smaller rings come first, each with eight directions 45 degrees apart starting from the
    // heading, which makes at most 32 spots.
    for (float radius : {6.0f, 9.0f, 12.0f, 16.0f}) {
        for (int k = 0; k < 8; ++k) {
            Vec3 dir = eng::Quat::angleAxis(45.0f * static_cast<float>(k), Vec3::up()) * fwd;
            Vec3 from = carPos + dir * radius + Vec3{0.0f, 20.0f, 0.0f};
            Vec3 hit;
            // Here a miss rules the spot out, because a point on a ring has no height of its own
            // to fall back on.
            if (!groundBelow(from, hit)) continue;
            Vec3 target = hit + Vec3{0.0f, 0.6f, 0.0f};
            if (!isSpotFree(target)) continue;
            teleportTo(target);
            return true;
        }
    }
    return false;
}

// Keeps only the horizontal heading, so a tipped car lands upright, and clears both velocities so
// that it does not carry its old motion to the new place.
void CarController::teleportTo(const Vec3& t) {
    Vec3 flat = object().forward();
    flat.y = 0.0f;
    if (flat.sqrLength() < 0.01f) flat = Vec3::forward();
    eng::Quat rot = eng::Quat::lookRotation(flat.normalized(), Vec3::up());
    if (auto* rb = rb_.get()) {
        rb->setVelocity(Vec3::zero());
        rb->setAngularVelocity(Vec3::zero());
        rb->teleport(t, rot);
    } else {
        object().setPositionAndRotation(t, rot);
    }
    // Reset before the event, so a listener that asks IsStuck gets the same answer as the
    // argument. The event is sent even if the car was not stuck, as after a direct call to
    // TeleportToSafePosition.
    stuck_.reset();
    OnStuckChanged.invoke(false);
}

}  // namespace taxi

// A rigid body: makes its object and the colliders below it move under physics. The body writes
// its pose to the object after every physics step; when game code moves the object, the body is
// teleported there (kinematic bodies are moved so that they push what they meet).
// Units: kg, metres, seconds, radians per second for angular velocity.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace eng {

namespace detail {
struct BodyRec;
struct PhysicsImpl;
}  // namespace detail

enum class ForceMode {
    Force,           // N, applied over the next step
    Impulse,         // N*s, applied at once
    VelocityChange,  // m/s, mass ignored
    Acceleration     // m/s^2 over the next step, mass ignored
};

class RigidBody : public Behaviour {
public:
    RigidBody() = default;
    // Settings only (and the velocities the source had); the clone makes its own physics body.
    RigidBody(const RigidBody& o);
    ~RigidBody() override;

    // --- settings ---
    float mass() const { return s_.mass; }
    void setMass(float kg);  // clamped to at least 1e-3 kg
    // Linear and angular drag: the velocity loses about drag x dt of itself each step.
    float drag() const { return s_.drag; }
    void setDrag(float d);
    float angularDrag() const { return s_.angularDrag; }
    void setAngularDrag(float d);
    bool useGravity() const { return s_.useGravity; }
    void setUseGravity(bool on);
    // A kinematic body is moved only by game code and is not pushed by anything.
    bool isKinematic() const { return s_.kinematic; }
    void setKinematic(bool on);
    // Interpolation is recorded for the renderer; poses are written at every physics step.
    bool interpolation() const { return s_.interpolate; }
    void setInterpolation(bool on) { s_.interpolate = on; }
    // Continuous collision against tunnelling of fast, small bodies.
    bool continuousCollision() const { return s_.continuous; }
    void setContinuousCollision(bool on);
    // Locks all rotation (upright characters); the body still moves.
    bool freezeRotation() const { return s_.freezeRotation; }
    void setFreezeRotation(bool on);
    // Centre of mass in the object's local frame. Automatic (the colliders' volume centre) until set.
    Vec3 centerOfMass() const;
    void setCenterOfMass(const Vec3& local);
    void resetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    // --- state ---
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    float speed() const { return velocity().length(); }
    // Velocity of a world point moving with the body.
    Vec3 pointVelocity(const Vec3& worldPoint) const;

    void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& localF, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& t, ForceMode mode = ForceMode::Force);

    // Body pose (the object's pose while the body is not simulated).
    Vec3 position() const;
    Quat rotation() const;
    // Moves body and object at once, keeping the velocities; non-finite input is refused with a log line.
    void teleport(const Vec3& position, const Quat& rotation);
    // Kinematic bodies: move there during the next step, pushing dynamic bodies on the way.
    void movePosition(const Vec3& position);
    void moveRotation(const Quat& rotation);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    void onEnable() override;
    void onDisable() override;

    detail::BodyRec* record() const { return rec_; }

private:
    friend struct detail::BodyRec;
    friend struct detail::PhysicsImpl;
    friend class PhysicsWorld;
    struct Settings {
        float mass = 1.0f;
        float drag = 0.0f;
        float angularDrag = 0.05f;
        bool useGravity = true;
        bool kinematic = false;
        bool interpolate = false;
        bool continuous = false;
        bool freezeRotation = false;
        bool comSet = false;
        Vec3 com{};
        Vec3 velocity{};  // kept while no physics body exists
        Vec3 angularVelocity{};
    };
    Settings s_;
    detail::BodyRec* rec_ = nullptr;
};

}  // namespace eng

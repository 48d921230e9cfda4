// A wheel of a car: sits on a child object of the car's RigidBody; the object's position (plus
// center) is the top of the suspension travel. The wheel model is our own and cheap enough for
// hundreds of cars:
// - Suspension: one ray per step from the top of the travel along the body's down axis, length
//   suspensionDistance + radius, against static geometry and other bodies (never the own car).
//   Spring-damper force N = spring * compression + damper * compression speed (never pulling),
//   applied along the body's up axis at the top of the travel; a bump stop removes the closing
//   speed when the travel is used up.
// - Tyre: at the contact, forward and side directions lie in the ground plane. Drive force is
//   motorTorque / radius; the brake force is brakeTorque / radius against the rolling direction,
//   limited to what stops the wheel within the step. The side force cancels the side speed of the
//   contact point over the step (the wheel's share of the car's mass). The sum is limited to the
//   friction circle forwardFriction/sidewaysFriction x N; beyond it the tyre slides at 85 % of that
//   grip (the slip model: full grip while rolling, less once skidding).
// - Rolling losses, which act like the brake (against the rolling direction, never more than stops
//   the wheel within the step, so a car at rest stays at rest instead of creeping):
//   rolling resistance rollingResistance x N, always; and, while no wheel of the car gets motor
//   torque (throttle released), the drivetrain's drag dampingRate x wheel spin (the engine braking
//   and bearing losses), felt at the contact as dampingRate x speed / radius^2. With the defaults a
//   released 1,400 kg car coasts from 50 km/h to rest in about 60 m; rolling resistance alone holds
//   it on slopes below about 0.9 degrees, steeper ones roll it slowly downhill with the brakes off.
// - rpm follows the ground speed while grounded, the motor torque against the wheel inertia in the air.
// Units: metres, kg, N*m for torques, N/m and N*s/m for spring and damper, degrees for steering.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace eng {

class Collider;
class RigidBody;
namespace detail {
struct WheelRec;
struct PhysicsImpl;
}  // namespace detail

struct WheelHit {
    Vec3 point;
    Vec3 normal;
    Vec3 forwardDir;
    Vec3 sidewaysDir;
    float force = 0.0f;         // suspension force, N
    float forwardSlip = 0.0f;   // m/s the tyre slides along its rolling direction
    float sidewaysSlip = 0.0f;  // m/s the tyre slides sideways
    Collider* collider = nullptr;
};

class Wheel : public Behaviour {
public:
    Wheel() = default;
    // Settings and controls only.
    Wheel(const Wheel& o);
    ~Wheel() override;

    // Tuning (defaults suit a 1,200-1,600 kg car).
    float radius = 0.35f;
    float mass = 20.0f;
    float suspensionDistance = 0.3f;
    float spring = 35000.0f;
    float damper = 4500.0f;
    float forwardFriction = 1.0f;
    float sidewaysFriction = 1.0f;
    float rollingResistance = 0.015f;  // x normal load; 0.01-0.02 for car tyres on asphalt
    float dampingRate = 8.0f;          // N*m per rad/s of spin, while the car gets no motor torque
    Vec3 center{};                     // local offset of the suspension top from the wheel's object
    // Height above the contact where the tyre forces act; at the hub by default, which keeps
    // body roll in turns moderate.
    float forceAppPointDistance = 0.35f;

    // Controls, set by the driving code each step.
    float motorTorque = 0.0f;  // N*m, positive drives forward
    float brakeTorque = 0.0f;  // N*m, >= 0
    float steerAngle = 0.0f;   // degrees, positive turns right

    bool isGrounded() const;
    // Revolutions per minute, positive rolling forward.
    float rpm() const;
    // Wheel centre and rotation (steering and rolling included) for the wheel model.
    void getWorldPose(Vec3& position, Quat& rotation) const;
    bool getGroundHit(WheelHit& hit) const;
    RigidBody* attachedRigidBody() const;

    void onEnable() override;
    void onDisable() override;

    detail::WheelRec* record() const { return rec_; }

private:
    friend struct detail::WheelRec;
    friend struct detail::PhysicsImpl;
    detail::WheelRec* rec_ = nullptr;
};

}  // namespace eng

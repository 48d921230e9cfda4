// Garage figures from driving settings.
#include "game/menus/CarStats.h"

#include <algorithm>

#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/SceneObject.h"
#include "game/player/CarDriveRules.h"

namespace taxi {

namespace {
constexpr float kGravity = 9.81f;
constexpr float k100 = 100.0f / 3.6f;  // m/s
}  // namespace

CarStats CarStats::of(float mass, float motorTorque, bool allWheelDrive, float maxSpeed, float steeringAngle,
                      float brakeTorque, float r, float friction) {
    CarStats s;
    mass = std::max(mass, 1.0f);
    r = std::max(r, 0.05f);
    const float grip = friction * kGravity;
    s.topSpeed = maxSpeed * 3.6f;
    // Two driven wheels carry about half the weight; all four carry all of it. The drive torque
    // is the same in total either way (two wheels at full torque or four at half).
    const float driveGrip = grip * (allWheelDrive ? 1.0f : 0.5f);
    const float accel = std::min(2.0f * motorTorque / (r * mass), driveGrip);
    s.acceleration = accel > 0.0f && maxSpeed >= k100 ? k100 / accel : 99.0f;
    s.handling = 100.0f * steeringAngle * carrules::SteeringFactor(80.0f / 3.6f, maxSpeed) / 25.0f;
    const float decel = std::min(4.0f * brakeTorque / (r * mass), grip);
    s.braking = 100.0f * decel / grip;
    return s;
}

CarStats CarStats::of(const eng::SceneObject& body, const CarHandling& d) {
    const auto* rb = body.getComponent<eng::RigidBody>();
    float radius = 0.35f, friction = 1.0f;
    if (const eng::SceneObject* w = body.find("WheelFL"))
        if (const auto* wheel = w->getComponent<eng::Wheel>()) {
            radius = wheel->radius;
            friction = wheel->forwardFriction;
        }
    return of(rb ? rb->mass() : 1250.0f, d.acceleration, d.driveType == DriveType::AllWheelDrive, d.maxSpeed,
              d.steeringAngle, d.brakeForce, radius, friction);
}

}  // namespace taxi

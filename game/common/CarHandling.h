// What a car's driving behaviour needs to know of its body: handling and where the rear lamps sit.
// Car templates carry one beside their body so the subsystem that drives them can set up its
// behaviours without knowing how the body was built.
#pragma once

#include "engine/core/Math.h"

namespace taxi {

// Which axle gets motor torque.
enum class DriveType { RearWheelDrive = 0, FrontWheelDrive = 1, AllWheelDrive = 2 };

struct CarHandling {
    DriveType driveType = DriveType::RearWheelDrive;
    float acceleration = 1000.0f;  // motor torque per unit of throttle
    float maxSpeed = 50.0f;        // m/s
    float steeringAngle = 30.0f;   // degrees
    float brakeForce = 3000.0f;
    eng::Vec3 brakeLightLeft{-0.4f, 0.3f, -1.9f};  // in the car's frame
    eng::Vec3 brakeLightRight{0.4f, 0.3f, -1.9f};
};

}  // namespace taxi

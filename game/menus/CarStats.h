// The garage's four figures of a car, worked out from the car's own driving settings so that the
// stat bars tell the truth about how it drives:
//   top speed     the speed above which the motor gives no more torque (maxSpeed), km/h
//   acceleration  seconds from 0 to 100 km/h at full throttle: the drive force (motor torque over
//                 the wheel radius) over the mass, no more than the driven wheels' grip allows
//   handling      the steering lock still left at 80 km/h (lock falls with speed), as a percent of 25°
//   braking       the brakes' deceleration (brake torque on four wheels over radius and mass, no more
//                 than the tyres' grip) as a percent of that grip
#pragma once

#include "game/common/CarHandling.h"

namespace eng {
class SceneObject;
}

namespace taxi {

struct CarStats {
    float topSpeed = 0;      // km/h
    float acceleration = 0;  // s, 0-100 km/h
    float handling = 0;      // percent
    float braking = 0;       // percent

    // From a car body's RigidBody and front left wheel and its driving settings; the body's
    // defaults where it lacks them.
    static CarStats of(const eng::SceneObject& body, const CarHandling& driving);
    static CarStats of(float mass, float motorTorque, bool allWheelDrive, float maxSpeed, float steeringAngle,
                       float brakeTorque, float wheelRadius, float friction);
};

}  // namespace taxi

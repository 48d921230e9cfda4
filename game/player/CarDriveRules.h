// The fixed rules of the player's car: drive torques per axle, the speed-dependent steering lock,
// the effective throttle and the roll-to-a-stop damping. Pure functions, no scene objects.
#pragma once

#include "game/common/CarHandling.h"

namespace taxi {
namespace carrules {

struct WheelTorques {
    float frontLeft = 0.0f, frontRight = 0.0f, rearLeft = 0.0f, rearRight = 0.0f;
};

// Motor torque on each wheel for a throttle (-1.5..1.5) at body speed v (m/s). Above maxSpeed
// nothing is driven (at exactly maxSpeed it still is); reverse follows the same rule.
WheelTorques DriveTorques(DriveType type, float throttle, float acceleration, float v, float maxSpeed);

// clamp(1 - 0.8 v / maxSpeed, 0, 1): full lock at standstill, 20 % of it at maxSpeed.
float SteeringFactor(float v, float maxSpeed);

// Front-wheel steer angle: the two steering inputs add, so both held give twice the angle.
float SteerAngle(float keyboardSteer, float mobileSteer, float steeringAngle, float v, float maxSpeed);

// The on-screen pedal wins whenever it is not zero.
inline float EffectiveThrottle(float mobileControls, float keyboardThrottle) {
    return mobileControls != 0.0f ? mobileControls : keyboardThrottle;
}

// Released controls below 10 km/h: the body is damped so the car rolls to a stop instead of creeping.
inline bool ShouldDampRoll(float keyboardThrottle, float speedKmh, float mobileControls) {
    return keyboardThrottle >= -0.01f && keyboardThrottle <= 0.01f && speedKmh < 10.0f &&
           mobileControls == 0.0f;
}

// Factor the velocity keeps in one frame of damping.
inline float RollDampFactor(float frameTime) {
    float k = 2.0f * frameTime;
    return 1.0f - (k < 1.0f ? k : 1.0f);
}

}  // namespace carrules
}  // namespace taxi

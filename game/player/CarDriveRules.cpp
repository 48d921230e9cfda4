// Drive torques and steering lock of the player's car.
#include "game/player/CarDriveRules.h"

#include "engine/core/MathUtil.h"

namespace taxi::carrules {

// Computes wheel torques and the steering angle from input, speed and car settings, without
// keeping state. Torque stops at once above the top speed, while the steering lock shrinks
// steadily as speed rises.
WheelTorques DriveTorques(DriveType type, float throttle, float acceleration, float v, float maxSpeed) {
    WheelTorques t;
    if (v > maxSpeed) return t;
    float torque = throttle * acceleration;
    switch (type) {
        case DriveType::RearWheelDrive:
            t.rearLeft = t.rearRight = torque;
            break;
        case DriveType::FrontWheelDrive:
            t.frontLeft = t.frontRight = torque;
            break;
        case DriveType::AllWheelDrive:
            // Half on each of four wheels keeps the total of a two-wheel drive: 4 x 500 equals 2 x
            // 1000.
            t.frontLeft = t.frontRight = t.rearLeft = t.rearRight = torque / 2.0f;
            break;
    }
    return t;
}

float SteeringFactor(float v, float maxSpeed) {
    if (maxSpeed <= 0.0f) return v > 0.0f ? 0.0f : 1.0f;  // the limit of the formula; no 0/0
    // With maxSpeed 50, 25 m/s gives 0.6, and 62.5 m/s or more gives 0.
    return eng::clamp(1.0f - 0.8f * v / maxSpeed, 0.0f, 1.0f);
}

float SteerAngle(float keyboardSteer, float mobileSteer, float steeringAngle, float v, float maxSpeed) {
    return (keyboardSteer + mobileSteer) * steeringAngle * SteeringFactor(v, maxSpeed);
}

}  // namespace taxi::carrules

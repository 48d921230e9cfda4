// The player's car: a four-wheel physics vehicle driven from the keyboard or the on-screen
// controls, with a stuck and rollover detector that puts the car back on the nearest free road
// waypoint by itself. Present on every drivable car and switched on only while the player drives
// it (it starts switched off; the car entry switches it on and off).
#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Ref.h"
#include "game/player/CarDriveRules.h"
#include "game/player/CarStuckDetector.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class CarController : public eng::Behaviour {
public:
    using DriveType = taxi::DriveType;

    CarController();
    CarController(const CarController& o) = default;

    // --- designer settings ---
    DriveType driveType = DriveType::RearWheelDrive;
    float acceleration = 1000.0f;  // motor torque per unit of throttle
    float maxSpeed = 50.0f;        // m/s above which no motor torque is applied
    float steeringAngle = 30.0f;   // full lock at standstill, degrees
    float brakeForce = 3000.0f;    // brake torque on every wheel while braking
    eng::Ref<eng::Wheel> frontLeftWheel, frontRightWheel, rearLeftWheel, rearRightWheel;
    eng::Ref<eng::SceneObject> frontLeftTransform, frontRightTransform, rearLeftTransform, rearRightTransform;
    bool flipFrontLeft = false, flipFrontRight = false, flipRearLeft = false, flipRearRight = false;
    float stuckSpeedThreshold = 3.0f;  // km/h
    float stuckTimeRequired = 3.0f;    // s
    float flipUpThreshold = 0.35f;
    float flipTimeRequired = 1.5f;       // s
    float unstuckSpeedThreshold = 8.0f;  // km/h
    float unstuckConfirmTime = 0.4f;     // s
    float teleportClearRadius = 3.5f;
    eng::LayerMask teleportGroundLayer = eng::kAllLayers;

    // --- state ---
    float speed = 0.0f;  // km/h, updated each frame
    bool IsStuck() const { return stuck_.isStuck(); }
    eng::Event<bool> OnStuckChanged;
    float mobileControls = 0.0f;   // on-screen throttle: 0, +1.5 forward, -1.5 reverse
    float mobileControls2 = 0.0f;  // on-screen steering: -1, 0, +1
    bool mobileBraking = false;

    // --- operations ---
    // Moves the car to the nearest free road spot; true when it moved.
    bool TeleportToSafePosition();
    // brakeForce as brake torque on all four wheels at once.
    void ApplyBrakes();
    void MobileControls(float dir) { mobileControls = dir; }
    void Steer(float dir) { mobileControls2 = dir; }

    // The throttle in use: the on-screen pedal when not zero, else the keyboard.
    float EffectiveThrottle() const { return carrules::EffectiveThrottle(mobileControls, keyboardThrottle_); }
    eng::RigidBody* body() const { return rb_.get(); }
    // The four physics wheels that are set (front left, front right, rear left, rear right order).
    std::vector<eng::Wheel*> wheels() const;
    const CarStuckDetector& stuckDetector() const { return stuck_; }

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onDisable() override;

private:
    void readKeyboard();
    void updateVisualWheels();
    void stuckCheck(float dt);
    void findMissingWheels();
    void syncStuckSettings();
    std::vector<eng::SceneObject*> roadCandidates() const;
    bool isSpotFree(const eng::Vec3& p) const;
    bool groundBelow(const eng::Vec3& from, eng::Vec3& hitPoint) const;
    bool belongsToThisCar(const eng::SceneObject* o) const;
    void teleportTo(const eng::Vec3& t);

    float keyboardThrottle_ = 0.0f;
    float keyboardSteer_ = 0.0f;
    bool keyboardBrake_ = false;
    eng::Ref<eng::RigidBody> rb_;
    float lastVelocity_ = 0.0f;  // m/s, recorded each physics step
    CarStuckDetector stuck_;
    bool warnedNoBody_ = false;
};

}  // namespace taxi

// A standalone chase camera for the car: follows behind it, orbits from the touch look delta,
// swings in front of the car while it reverses and centres behind it again after a while.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/player/CameraMath.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class CarCameraController : public eng::Behaviour {
public:
    eng::Ref<eng::SceneObject> car;
    float followSpeed = 10.0f;
    eng::Vec3 centerOffset{0.0f, 2.0f, -5.0f};
    float rotationSpeed = 3.0f;
    float touchSensitivity = 0.12f;
    float minPitch = -20.0f, maxPitch = 60.0f;
    float autoCenterDelay = 2.0f;  // s
    float autoCenterSpeed = 3.0f;

    // Sets the followed car and takes its heading as yaw.
    void SetCar(eng::SceneObject* newCar);

    bool reversing() const { return swing_.reversing(); }
    eng::Vec3 currentOffset() const { return currentOffset_; }
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }

    void onCreate() override;
    void onAfterFrame() override;

private:
    void follow(const eng::SceneObject& c, const eng::Vec3& off, float dt);

    cammath::ReverseSwing swing_;
    eng::Vec3 defaultOffset_{}, currentOffset_{};
    bool offsetsSet_ = false;
    float yaw_ = 0.0f, pitch_ = 0.0f;
    float idleTime_ = 0.0f;
};

}  // namespace taxi

// The player on foot: walks or sprints relative to the camera with a character capsule, turns
// toward the move direction (or the camera while aiming), animates, and switches aiming.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Animator;
class CharacterCapsule;
class Joystick;
class SceneObject;
}  // namespace eng

namespace taxi {

class PlayerMovement : public eng::Behaviour {
public:
    float walkSpeed = 3.0f;    // m/s
    float sprintSpeed = 6.0f;  // m/s
    float rotationSpeed = 10.0f;
    float gravity = -9.81f;                      // m/s^2
    eng::Ref<eng::SceneObject> cameraTransform;  // its orientation defines "forward"
    eng::Ref<eng::SceneObject> upperBodyBone;    // bent to the aim pitch
    bool onpc = false;                           // desktop controls
    eng::Ref<eng::Joystick> joystick;            // may be empty

    bool isAiming = false;
    bool mobileAiming = false;

    void SetAim(bool value);
    void Aim() { SetAim(!isAiming); }
    void ToggleSprint() { sprint_ = !sprint_; }

    bool sprinting() const { return sprint_; }
    float currentSpeed() const { return currentSpeed_; }
    eng::Vec3 moveDirection() const { return moveDirection_; }

    // Move direction from camera forward/right (flattened) and the summed inputs; not normalised.
    static eng::Vec3 MoveDirection(const eng::Vec3& cameraForward, const eng::Vec3& cameraRight, float h,
                                   float v);
    // The "Speed" parameter: move length x 1 when sprinting at full speed, else x 0.5.
    static float SpeedParameter(float moveLength, float currentSpeed, float sprintSpeed) {
        return moveLength * (currentSpeed == sprintSpeed ? 1.0f : 0.5f);
    }

    void onFirstFrame() override;
    void onFrame() override;
    void onAfterFrame() override;

private:
    eng::Ref<eng::CharacterCapsule> capsule_;
    eng::Ref<eng::Animator> animator_;
    eng::Vec3 moveDirection_{};
    float verticalVelocity_ = 0.0f;
    float currentSpeed_ = 0.0f;
    bool sprint_ = false;
};

}  // namespace taxi

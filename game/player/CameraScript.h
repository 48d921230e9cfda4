// A standalone on-foot orbit camera: follows the player from the touch look delta, frames closer
// while aiming and turns back behind the player after a while without input.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class PlayerMovement;

class CameraScript : public eng::Behaviour {
public:
    eng::Ref<eng::SceneObject> target;     // the player
    eng::Ref<eng::SceneObject> aimTarget;  // optional focus while aiming
    eng::Vec3 defaultOffset{0.0f, 2.0f, -5.0f};
    eng::Vec3 aimingOffset{0.0f, 2.0f, -1.0f};
    float sensitivity = 5.0f;
    float followSpeed = 10.0f;
    bool autoCenter = true;
    float minPitch = -30.0f, maxPitch = 40.0f;
    float aimingMinPitch = -10.0f, aimingMaxPitch = 20.0f;
    float autoCenterDelay = 3.0f;  // s
    float autoCenterSpeed = 1.5f;

    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    bool aiming() const { return aiming_; }

    void onFirstFrame() override;
    void onEnable() override;
    void onAfterFrame() override;

private:
    void initialise();
    eng::Vec3 currentOffset() const { return aiming_ ? aimingOffset : defaultOffset; }

    float yaw_ = 0.0f, pitch_ = 10.0f;
    bool aiming_ = false;
    float idleTime_ = 0.0f;
    bool initialised_ = false;
    eng::Ref<PlayerMovement> player_;
};

}  // namespace taxi

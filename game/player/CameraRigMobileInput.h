// On a rig camera: orbits it about its follow target from the touch look delta, with optional
// auto-centre behind the target, by writing the rig camera's follow offset.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace taxi {

class RigCamera;

class CameraRigMobileInput : public eng::Behaviour {
public:
    float touchSensitivity = 0.3f;
    float minPitch = -20.0f;
    float maxPitch = 50.0f;
    float cameraDistance = 5.0f;
    float cameraHeight = 2.0f;
    float smoothSpeed = 8.0f;
    bool autoCenter = false;
    float autoCenterDelay = 1.5f;  // s
    float autoCenterSpeed = 3.0f;

    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    float targetYaw() const { return targetYaw_; }
    float targetPitch() const { return targetPitch_; }

    void onFirstFrame() override;
    void onAfterFrame() override;

private:
    eng::Ref<RigCamera> rig_;
    float yaw_ = 0.0f, pitch_ = 10.0f;
    float targetYaw_ = 0.0f, targetPitch_ = 10.0f;
    bool hadInput_ = false;
    float idleTime_ = 0.0f;
};

}  // namespace taxi

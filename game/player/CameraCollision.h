// A standalone orbit camera that pulls in in front of obstacles between it and the player.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class CameraCollision : public eng::Behaviour {
public:
    eng::Ref<eng::SceneObject> target;
    eng::Vec3 offset{0.0f, 2.0f, -5.0f};
    float smoothTime = 0.15f;  // s
    float collisionRadius = 0.5f;
    float minDistance = 2.0f, maxDistance = 5.0f;
    float minPitch = -25.0f, maxPitch = 55.0f;
    float touchSensitivity = 0.15f;
    bool autoCenter = true;
    float autoCenterDelay = 3.0f;  // s
    float autoCenterSpeed = 1.5f;
    float autoCenterPitch = 10.0f;

    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    // Distance from the target the camera is heading for this frame.
    float wantedDistance() const { return wantedDistance_; }

    // The obstacle rule: hit distance minus the radius (or the free length) within min..max.
    static float ClampedDistance(bool hit, float hitDistance, float length, float radius, float minD,
                                 float maxD);

    void onFirstFrame() override;
    void onAfterFrame() override;

private:
    float yaw_ = 0.0f, pitch_ = 10.0f;
    float idleTime_ = 0.0f;
    bool userControlling_ = false;
    eng::Vec3 velocity_{};
    float wantedDistance_ = 0.0f;
};

}  // namespace taxi

// A rig camera: a virtual camera pose that follows a target at an offset and looks at it. The
// camera rig brain on the real camera moves it to the active rig camera, blending on a switch.
// A rig camera is active while its object is active in the scene.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Ref.h"

namespace eng {
class Collider;
class SceneObject;
}  // namespace eng

namespace taxi {

class RigCamera : public eng::Behaviour {
public:
    eng::Ref<eng::SceneObject> followTarget;
    eng::Vec3 followOffset{0.0f, 2.0f, -5.0f};  // world-space offset from the target
    float lookAtHeight = 1.5f;                  // the camera looks at the target this far above its origin
    int priority = 0;                           // the highest active one wins

    // Obstacles: a sphere swept from the look point to the wanted pose pulls the camera in front of
    // the first wall, awning or tree in the way at once, and it eases back out once the way is clear.
    // The target's own colliders, the car the target drives, people, trigger volumes and thin props
    // (posts, poles) never count.
    bool avoidObstacles = false;
    float obstacleRadius = 0.35f;      // m; at least the near clip distance, so no wall is cut open
    float minObstacleDistance = 0.5f;  // m from the look point the camera may come
    float easeOutSpeed = 4.0f;         // m/s back toward the wanted distance
    float thinPropWidth = 0.3f;        // m; colliders narrower than this on the ground plane are ignored

    RigCamera() { listAs<RigCamera>(); }
    eng::LayerMask obstacleLayers = eng::kDefaultRaycastLayers;

    // Where the camera would be this frame with nothing in the way.
    void desiredPose(eng::Vec3& position, eng::Quat& rotation) const;
    // This frame's pose, in front of obstacles (advances the eased distance by dt).
    void updatePose(float dt, eng::Vec3& position, eng::Quat& rotation);
    // The distance from the look point the camera keeps this frame (negative before the first pose).
    float obstacleDistance() const { return distance_; }
    // Whether the sweep stops at this collider (public for tests).
    bool blocksView(const eng::Collider& c) const;

private:
    eng::Vec3 lookPoint(const eng::SceneObject& target) const;
    float distance_ = -1.0f;
};

// On the real camera: follows the winning active rig camera, blending over blendTime after a switch.
class CameraRigBrain : public eng::Behaviour {
public:
    float blendTime = 0.5f;  // s

    RigCamera* activeRigCamera() const;
    bool blending() const { return blendLeft_ > 0.0f; }

    void onAfterFrame() override;

private:
    eng::Ref<RigCamera> current_;
    eng::Vec3 fromPos_{};
    eng::Quat fromRot_{};
    float blendLeft_ = 0.0f;
};

}  // namespace taxi

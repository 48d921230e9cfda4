// A rig camera: a virtual camera pose that follows a target at an offset and looks at it. The
// camera rig brain on the real camera moves it to the active rig camera, blending on a switch.
// A rig camera is active while its object is active in the scene.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class RigCamera : public eng::Behaviour {
public:
    eng::Ref<eng::SceneObject> followTarget;
    eng::Vec3 followOffset{0.0f, 2.0f, -5.0f};  // world-space offset from the target
    float lookAtHeight = 1.5f;                  // the camera looks at the target this far above its origin
    int priority = 0;                           // the highest active one wins

    // Where the camera should be this frame (its own pose without a target).
    void desiredPose(eng::Vec3& position, eng::Quat& rotation) const;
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

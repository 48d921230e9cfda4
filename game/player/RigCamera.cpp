// Rig camera poses and the brain that blends the real camera between them.
#include "game/player/RigCamera.h"

#include "engine/core/MathUtil.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace taxi {

void RigCamera::desiredPose(eng::Vec3& position, eng::Quat& rotation) const {
    eng::SceneObject* t = followTarget.get();
    if (!t) {
        position = object().position();
        rotation = object().rotation();
        return;
    }
    position = t->position() + followOffset;
    eng::Vec3 look = t->position() + eng::Vec3{0.0f, lookAtHeight, 0.0f} - position;
    rotation = look.sqrLength() > 1e-8f ? eng::Quat::lookRotation(look.normalized()) : object().rotation();
}

RigCamera* CameraRigBrain::activeRigCamera() const {
    RigCamera* best = nullptr;
    for (RigCamera* r : world().findObjectsOfType<RigCamera>())
        if (r->isActiveAndEnabled() && (!best || r->priority > best->priority)) best = r;
    return best;
}

void CameraRigBrain::onAfterFrame() {
    RigCamera* rig = activeRigCamera();
    if (!rig) return;
    if (rig != current_.get()) {
        bool first = !current_;
        current_ = rig;
        fromPos_ = object().position();
        fromRot_ = object().rotation();
        blendLeft_ = first ? 0.0f : blendTime;
    }
    eng::Vec3 p;
    eng::Quat q;
    rig->desiredPose(p, q);
    // Rig cameras keep their own objects at the pose, so scripts can read where each one looks.
    rig->object().setPositionAndRotation(p, q);
    if (blendLeft_ > 0.0f && blendTime > 0.0f) {
        blendLeft_ -= time().deltaTime;
        float t = eng::clamp01(1.0f - blendLeft_ / blendTime);
        // Smooth start and end of the blend.
        t = t * t * (3.0f - 2.0f * t);
        p = eng::Vec3::lerp(fromPos_, p, t);
        q = eng::Quat::slerp(fromRot_, q, t);
    } else {
        blendLeft_ = 0.0f;
    }
    object().setPositionAndRotation(p, q);
}

}  // namespace taxi

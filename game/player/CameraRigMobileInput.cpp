// Touch orbit of a rig camera.
#include "game/player/CameraRigMobileInput.h"

#include "engine/core/MathUtil.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/player/CameraMath.h"
#include "game/player/RigCamera.h"
#include "game/player/TouchInputManager.h"

namespace taxi {

// Turns touch look input into the follow offset of the RigCamera on the same object. Input and
// auto-centring move only the target angles; yaw_ and pitch_ then chase these, and the offset is
// built from the chasing pair. Both yaws start at the follow target's heading, so the camera does
// not swing round at the start.
void CameraRigMobileInput::onFirstFrame() {
    rig_ = object().getComponent<RigCamera>();
    if (RigCamera* r = rig_.get())
        if (eng::SceneObject* t = r->followTarget.get()) yaw_ = targetYaw_ = cammath::Heading(t->forward());
}

void CameraRigMobileInput::onAfterFrame() {
    const float dt = time().deltaTime;
    RigCamera* rig = rig_.get();
    eng::SceneObject* target = rig ? rig->followTarget.get() : nullptr;

    hadInput_ = false;
    eng::Vec2 d = TouchInputManager::CameraDelta();
    if (TouchInputManager::Instance && d.sqrLength() > 0.1f) {
        targetYaw_ += d.x * touchSensitivity;
        targetPitch_ = eng::clamp(targetPitch_ - d.y * touchSensitivity, minPitch, maxPitch);
        idleTime_ = 0.0f;
        hadInput_ = true;
    } else {
        idleTime_ += dt;
    }

    if (autoCenter && !hadInput_ && target)
        cammath::AutoCentre(idleTime_, autoCenterDelay, autoCenterSpeed, dt,
                            cammath::Heading(target->forward()), 10.0f, targetYaw_, targetPitch_);

    // At speed 8 and 0.02 s, 16 percent of the gap closes per frame. ApproachAngle clamps the
    // share to 1, so a long frame cannot overshoot.
    float f = smoothSpeed * dt;
    yaw_ = cammath::ApproachAngle(yaw_, targetYaw_, f);
    pitch_ = cammath::ApproachAngle(pitch_, targetPitch_, f);

    // The height is added after the rotation, so it stays vertical at any pitch.
    if (rig)
        rig->followOffset = cammath::OrbitOffset(pitch_, yaw_, {0.0f, 0.0f, -cameraDistance}) +
                            eng::Vec3{0.0f, cameraHeight, 0.0f};
}

}  // namespace taxi

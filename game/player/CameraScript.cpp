// On-foot orbit camera.
#include "game/player/CameraScript.h"

#include "engine/core/MathUtil.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/player/CameraMath.h"
#include "game/player/PlayerMovement.h"
#include "game/player/TouchInputManager.h"

namespace taxi {

namespace {
// Keeps an orbit camera behind the player and aimed 1.5 above the origin of its focus. Enabling or
// the first frame places it at once through initialise; after that onAfterFrame reads the aiming
// state, updates yaw and pitch from touch or auto-centring, and glides to the new offset. The
// aiming state is read first because the pitch limits, offset and focus depend on it.
void lookAtFocus(eng::SceneObject& cam, const eng::SceneObject& focus) {
    cam.lookAt(focus.position() + eng::Vec3{0.0f, 1.5f, 0.0f});
}
}  // namespace

void CameraScript::onFirstFrame() {
    if (auto* t = target.get()) player_ = t->getComponent<PlayerMovement>();
    if (!initialised_ && target) initialise();
}

void CameraScript::onEnable() {
    idleTime_ = 0.0f;
    // Clearing the flag makes a re-enabled camera jump behind the target instead of gliding from
    // its old place. With no target yet it stays clear, and onAfterFrame does the placing once
    // there is one.
    initialised_ = false;
    if (target) initialise();
}

void CameraScript::initialise() {
    eng::SceneObject* t = target.get();
    if (!t) return;
    yaw_ = cammath::Heading(t->forward());
    pitch_ = 10.0f;
    object().setPosition(t->position() + cammath::OrbitOffset(pitch_, yaw_, currentOffset()));
    lookAtFocus(object(), *t);
    initialised_ = true;
}

void CameraScript::onAfterFrame() {
    eng::SceneObject* t = target.get();
    if (!t) return;
    const float dt = time().deltaTime;
    if (!player_) player_ = t->getComponent<PlayerMovement>();
    if (PlayerMovement* pm = player_.get()) aiming_ = pm->isAiming;
    if (!initialised_) initialise();

    eng::Vec2 d = TouchInputManager::CameraDelta();
    bool hasManager = TouchInputManager::Instance.alive();
    float lo = aiming_ ? aimingMinPitch : minPitch, hi = aiming_ ? aimingMaxPitch : maxPitch;
    if (hasManager && d.sqrLength() > 0.5f) {
        // The default sensitivity of 5 gives 0.2 degrees per unit of delta.
        yaw_ += d.x * sensitivity * 0.04f;
        pitch_ = eng::clamp(pitch_ - d.y * sensitivity * 0.04f, lo, hi);
        idleTime_ = 0.0f;
    } else {
        idleTime_ += dt;
    }

    // Idle time still grows while aiming, so centring can begin as soon as aiming ends.
    if (autoCenter && !aiming_)
        cammath::AutoCentre(idleTime_, autoCenterDelay, autoCenterSpeed, dt, cammath::Heading(t->forward()),
                            10.0f, yaw_, pitch_);

    eng::SceneObject* focus = (aiming_ && aimTarget) ? aimTarget.get() : t;
    eng::Vec3 want = focus->position() + cammath::OrbitOffset(pitch_, yaw_, currentOffset());
    // At speed 10 and 0.02 s the camera covers a fifth of the remaining way. It is turned only
    // after moving, since the look direction depends on where it stands.
    object().setPosition(eng::Vec3::lerp(object().position(), want, followSpeed * dt));
    lookAtFocus(object(), *focus);
}

}  // namespace taxi

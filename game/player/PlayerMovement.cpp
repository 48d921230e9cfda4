// On-foot movement, gravity, turning, animation parameters and aiming of the player.
#include "game/player/PlayerMovement.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/MathUtil.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Joystick.h"
#include "game/player/CameraRigManager.h"

namespace taxi {

using eng::Vec3;

namespace {
// Camera pitch is taken out before walking: a forward of (0, -0.6, 0.8) becomes (0, 0, 0.8) and
// then (0, 0, 1), so looking down does not slow the player. A camera looking straight down leaves
// no horizontal part, and the zero vector is returned instead of dividing by a tiny length.
Vec3 flatten(Vec3 v) {
    v.y = 0.0f;
    return v.length() < 0.00001f ? Vec3{} : v.normalized();
}
}  // namespace

// The length carries the strength of the input: a joystick pushed halfway forward (v = 0.5, h = 0)
// gives length 0.5, and onFrame multiplies the speed by it.
Vec3 PlayerMovement::MoveDirection(const Vec3& cameraForward, const Vec3& cameraRight, float h, float v) {
    return flatten(cameraForward) * v + flatten(cameraRight) * h;
}

void PlayerMovement::onFirstFrame() {
    capsule_ = object().getComponent<eng::CharacterCapsule>();
    animator_ = object().getComponentInChildren<eng::Animator>();
}

// Aim(), the desktop mouse and outside callers come through here, so the flags, the animator and
// the camera rig change together. A missing animator or rig manager is skipped.
void PlayerMovement::SetAim(bool value) {
    isAiming = value;
    mobileAiming = value;
    if (auto* a = animator_.get()) a->setBool("IsAiming", value);
    if (auto* rig = CameraRigManager::Instance.get()) {
        if (value)
            rig->GoAim();
        else
            rig->GoFoot();
    }
}

void PlayerMovement::onFrame() {
    const float dt = time().deltaTime;
    auto* in = world().findSystem<eng::Input>();
    eng::Joystick* js = joystick.get();

    // 1. Movement: keyboard and joystick add up (both together reach 2).
    float h = (in ? in->axis("Horizontal") : 0.0f) + (js ? js->horizontal() : 0.0f);
    float v = (in ? in->axis("Vertical") : 0.0f) + (js ? js->vertical() : 0.0f);
    Vec3 camF = Vec3::forward(), camR = Vec3::right();
    if (auto* cam = cameraTransform.get()) {
        camF = cam->forward();
        camR = cam->right();
    }
    moveDirection_ = MoveDirection(camF, camR, h, v);
    // Aiming forces walking speed but leaves sprint_ as it was, so sprinting resumes when the aim
    // ends.
    currentSpeed_ = (sprint_ && !isAiming) ? sprintSpeed : walkSpeed;
    eng::CharacterCapsule* cc = capsule_.get();
    if (cc && cc->isActiveAndEnabled()) cc->move(moveDirection_ * currentSpeed_ * dt);

    // 2. Gravity.
    if (cc && cc->isActiveAndEnabled()) {
        // The fall speed is dropped on landing, otherwise it would keep growing while standing.
        // Gravity is added after the reset, so a grounded player still gets a small downward move:
        // at dt = 0.02 about -0.196 m/s, or 4 mm.
        if (cc->isGrounded() && verticalVelocity_ < 0.0f) verticalVelocity_ = 0.0f;
        verticalVelocity_ += gravity * dt;
        cc->move(Vec3{0.0f, verticalVelocity_ * dt, 0.0f});
    }

    // 3. Rotation.
    float blend = eng::clamp01(rotationSpeed * dt);
    if (isAiming) {
        if (auto* cam = cameraTransform.get()) {
            // Yaw alone is copied from the camera, which keeps the body upright when aiming up or
            // down; onAfterFrame puts the pitch on the upper body bone.
            eng::Quat want = eng::Quat::euler(0.0f, cam->eulerAngles().y, 0.0f);
            object().setRotation(eng::Quat::slerp(object().rotation(), want, blend));
        }
    } else if (moveDirection_.sqrLength() > 0.0f) {
        eng::Quat want = eng::Quat::lookRotation(moveDirection_.normalized());
        object().setRotation(eng::Quat::slerp(object().rotation(), want, blend));
    }

    if (eng::Animator* a = animator_.get()) {
        // 4-5. Animation parameters, damped over 0.1 s.
        a->setFloat("Speed", SpeedParameter(moveDirection_.length(), currentSpeed_, sprintSpeed), 0.1f, dt);
        a->setFloat("Horizontal", h, 0.1f, dt);
        a->setFloat("Vertical", v, 0.1f, dt);
    }

    // 6. Desktop aiming with the left mouse button.
    if (onpc && in) {
        // Read after movement and rotation, so the new aim state changes speed and turning from
        // the next frame.
        if (in->mouseButtonDown(eng::MouseButton::Left)) SetAim(true);
        if (in->mouseButtonUp(eng::MouseButton::Left)) SetAim(false);
    }

    // 7. Aiming layer weight.
    if (eng::Animator* a = animator_.get()) {
        int layer = a->layerIndex("AimingLayer");
        if (layer >= 0) {
            float w = a->layerWeight(layer);
            // Closes a share of the remaining gap: at dt = 0.02 it is 10%, so 0 goes to 0.1, then
            // 0.19. The clamp stops overshoot on frames longer than 0.2 s.
            a->setLayerWeight(layer, w + ((isAiming ? 1.0f : 0.0f) - w) * eng::clamp(5.0f * dt, 0.0f, 1.0f));
        }
        a->setBool("IsAiming", isAiming);
    }

    // 8. Left Shift pressed or released flips sprinting, so holding it sprints.
    if (in && (in->keyDown(eng::Key::LeftShift) || in->keyUp(eng::Key::LeftShift))) sprint_ = !sprint_;
}

void PlayerMovement::onAfterFrame() {
    if (!isAiming) return;
    eng::SceneObject* bone = upperBodyBone.get();
    eng::SceneObject* cam = cameraTransform.get();
    if (!bone || !cam) return;
    float pitch = cam->eulerAngles().x;
    // Brings the angle from 0..360 to a signed pitch, so 350 becomes -10.
    if (pitch > 180.0f) pitch -= 360.0f;
    bone->setLocalRotation(eng::Quat::euler(pitch, 0.0f, 0.0f));
}

}  // namespace taxi

// The look finger, mouse look and their per-frame delta.
#include "game/player/TouchInputManager.h"

#include <cmath>

#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "game/player/CameraRigManager.h"

namespace taxi {

namespace {
// The stored settings live under these two names, so changing either text makes a saved setting
// fall back to the field's default.
const char* kSensitivityKey = "MouseSensitivity";
const char* kInvertKey = "InvertMouseY";
}  // namespace

// A second manager stops at the failed claim and touches neither the scene list nor the settings.
// The winner uses its field values as defaults for whatever the store lacks.
void TouchInputManager::onCreate() {
    if (!eng::claimInstance(Instance, this)) return;
    if (!object().parent()) world().keepAcrossScenes(&object());
    auto& prefs = eng::PreferenceStore::instance();
    float s = prefs.getFloat(kSensitivityKey, mouseSensitivity);
    // A stored NaN, infinity, zero or negative number is ignored, which keeps the sensitivity
    // finite and positive, the same rule SetMouseSensitivity applies.
    if (std::isfinite(s) && s > 0.0f) mouseSensitivity = s;
    invertMouseY = prefs.getInt(kInvertKey, invertMouseY ? 1 : 0) != 0;
}

void TouchInputManager::onDestroy() {
    // A duplicate that lost the claim must not clear the winner's Instance or free its pointer.
    if (Instance.get() != this) return;
    Instance.reset();
    if (auto* in = world().findSystem<eng::Input>()) in->setPointerCaptured(false);
}

void TouchInputManager::SetMouseSensitivity(float value) {
    if (!std::isfinite(value) || value <= 0.0f) return;
    mouseSensitivity = value;
    eng::PreferenceStore::instance().setFloat(kSensitivityKey, value);
}

void TouchInputManager::SetInvertMouseY(bool value) {
    invertMouseY = value;
    eng::PreferenceStore::instance().setInt(kInvertKey, value ? 1 : 0);
}

// Rebuilds the delta from zero, so it has to run before AddMouseLook within a frame. One finger
// owns the look from its Began until its Ended or Cancelled; lookFinger_ is -1 in between.
void TouchInputManager::ProcessTouches(const std::vector<eng::Touch>& touches, float screenWidth,
                                       const std::function<bool(const eng::Touch&)>& overInterface) {
    delta_ = {};
    for (const eng::Touch& t : touches) {
        switch (t.phase) {
            case eng::TouchPhase::Began: {
                if (lookFinger_ != -1) break;  // a second finger never takes over
                // The width test also guards the division. On a 1000 pixel screen with a start of
                // 0.5, a touch at x 499 is refused and one at 500 is taken.
                if (screenWidth <= 0.0f || t.position.x / screenWidth < cameraZoneStartX) break;
                if (overInterface && overInterface(t)) break;
                lookFinger_ = t.fingerId;
                lastPosition_ = t.position;
                break;
            }
            case eng::TouchPhase::Moved:
                if (t.fingerId == lookFinger_) {
                    delta_ = t.position - lastPosition_;
                    lastPosition_ = t.position;
                }
                break;
            case eng::TouchPhase::Ended:
            case eng::TouchPhase::Cancelled:
                if (t.fingerId == lookFinger_) {
                    lookFinger_ = -1;
                    // Movement of this finger seen earlier in the same frame is dropped along with
                    // it.
                    delta_ = {};
                }
                break;
            case eng::TouchPhase::Stationary:
                break;
        }
    }
}

// Adds to what the touches left: 10 pixels of motion at a sensitivity of 0.5 add 5.
void TouchInputManager::AddMouseLook(eng::Vec2 motion) {
    delta_.x += motion.x * mouseSensitivity;
    delta_.y += (invertMouseY ? -motion.y : motion.y) * mouseSensitivity;
}

bool TouchInputManager::wantsPointer(const eng::Input& in) {
    // Only while the city is played: menus and a paused game need the pointer.
    const bool playing = CameraRigManager::Instance && time().timeScale > 0.0f;
    // Escape that paused the game let the pointer go for the pause menu, not for good: back in the
    // city the mouse looks around again.
    if (!playing) releasedByPlayer_ = false;
    if (!mouseLook || !playing) return false;
    if (in.pointerCaptured() && in.keyDown(eng::Key::Escape)) releasedByPlayer_ = true;
    // A click that lands on the interface leaves the pointer free.
    if (releasedByPlayer_ && in.mouseButtonDown(eng::MouseButton::Left) &&
        !eng::UiSystem::pointerOverInterface(world(), -1) && !eng::UiSystem::pointerOverInterface(world(), 0))
        releasedByPlayer_ = false;
    return !releasedByPlayer_;
}

void TouchInputManager::onFrame() {
    auto* in = world().findSystem<eng::Input>();
    if (!in) {
        // Without this the last delta would keep turning the cameras.
        delta_ = {};
        return;
    }
    eng::World& w = world();
    auto* ui = w.findSystem<eng::UiSystem>();
    float width = ui ? ui->screenSize().x : eng::Camera::screenSize().x;
    ProcessTouches(in->touches(), width, [&w, ui](const eng::Touch& t) {
        if (eng::UiSystem::pointerOverInterface(w, t.fingerId)) return true;
        return ui && ui->raycast(t.position) != nullptr;
    });
    // Read before the capture state changes below, since the motion counts only if the pointer was
    // captured both before and after.
    const bool captured = in->pointerCaptured();
    in->setPointerCaptured(wantsPointer(*in));
    // The motion of the frame that captured the pointer is still the free cursor's.
    if (captured && in->pointerCaptured()) AddMouseLook(in->pointerMotion());
}

}  // namespace taxi

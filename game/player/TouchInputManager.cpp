// The look finger and its per-frame delta.
#include "game/player/TouchInputManager.h"

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"

namespace taxi {

void TouchInputManager::onCreate() {
    if (!eng::claimInstance(Instance, this)) return;
    if (!object().parent()) world().keepAcrossScenes(&object());
}

void TouchInputManager::onDestroy() {
    if (Instance.get() == this) Instance.reset();
}

void TouchInputManager::ProcessTouches(const std::vector<eng::Touch>& touches, float screenWidth,
                                       const std::function<bool(const eng::Touch&)>& overInterface) {
    delta_ = {};
    for (const eng::Touch& t : touches) {
        switch (t.phase) {
            case eng::TouchPhase::Began: {
                if (lookFinger_ != -1) break;  // a second finger never takes over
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
                    delta_ = {};
                }
                break;
            case eng::TouchPhase::Stationary:
                break;
        }
    }
}

void TouchInputManager::onFrame() {
    auto* in = world().findSystem<eng::Input>();
    if (!in) {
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
}

}  // namespace taxi

// Pressing the menu's start button through the scripted input.
#include "game/autopilot/MenuAutopilot.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"

namespace taxi {

namespace {
// Press and lift must pass the same id, so that the lift ends this very touch.
constexpr int64_t kFinger = 71;
}

void MenuAutopilot::onFrame() {
    auto* input = world().findSystem<eng::Input>();
    eng::ScriptedInput* in = input ? input->scripted() : nullptr;
    if (!in || stage_ >= 2) return;
    // Checked before the press below, so the lift comes one call after it, never in the same one.
    if (stage_ == 1) {
        in->touchUp(kFinger);
        stage_ = 2;
        eng::log::info("Autopilot: started the game from the menu");
        return;
    }
    // Unscaled time keeps the delay running even at a time scale of zero.
    waited_ += time().unscaledDeltaTime;
    if (waited_ < delay) return;
    eng::SceneObject* button = world().find(startButtonName);
    // With the button absent or inactive the stage stays 0, so the next frame looks again.
    auto* rect = button && button->activeInHierarchy() ? button->getComponent<eng::RectTransform>() : nullptr;
    if (!rect) return;
    in->touchDown(kFinger, rect->screenRect().center());
    stage_ = 1;
}

}  // namespace taxi

// A held on-screen button.
#include "game/autopilot/TouchButton.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"

namespace taxi {

// Compares the wanted state with held_ and sends only changes; a press that finds no active button
// leaves held_ false, so the next call tries again.
void TouchButton::hold(eng::ScriptedInput& in, eng::World& world, bool on) {
    if (on == held_) return;
    if (!on) {
        // Lifting needs only the finger id, so it is sent even if the button has since been
        // hidden.
        in.touchUp(finger_);
        held_ = false;
        return;
    }
    if (!button_)
        if (eng::SceneObject* canvas = world.find("Canvas")) button_ = canvas->find(path_);
    eng::SceneObject* b = button_.get();
    auto* rect = b && b->activeInHierarchy() ? b->getComponent<eng::RectTransform>() : nullptr;
    if (!rect) return;
    in.touchDown(finger_, rect->screenRect().center());
    held_ = true;
}

}  // namespace taxi

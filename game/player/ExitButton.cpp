// Exit button binding.
#include "game/player/ExitButton.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/player/EnterCar.h"

namespace taxi {

void ExitButton::onFirstFrame() {
    auto* b = object().getComponent<eng::Button>();
    if (!b) {
        eng::log::warning("ExitButton: no button on '" + object().name + "'.");
        return;
    }
    button_ = b;
    // The handler checks a reference, so a click arriving after this component is gone does
    // nothing.
    eng::Ref<ExitButton> me(this);
    clickId_ = b->onClick.add([me] {
        if (auto* e = me.get()) e->OnClick();
    });
}

void ExitButton::onDestroy() {
    // Needs the id from onFirstFrame; with no button found, or the button already gone, there is
    // nothing to remove.
    if (auto* b = button_.get()) b->onClick.remove(clickId_);
}

void ExitButton::OnClick() {
    // Looked up at each click, so no link to the player has to be kept.
    eng::SceneObject* player = world().findWithTag("Player");
    if (!player) return;
    if (auto* e = player->getComponent<EnterCar>()) e->ExitCar();
}

}  // namespace taxi

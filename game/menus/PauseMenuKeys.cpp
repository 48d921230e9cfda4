// Escape and focus loss for the pause box.
#include "game/menus/PauseMenuKeys.h"

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "game/menus/PauseMenuController.h"

namespace taxi {

void PauseMenuKeys::onFrame() {
    PauseMenuController* c = controller.get();
    auto* in = world().findSystem<eng::Input>();
    if (!c || !in || !in->keyDown(eng::Key::Escape)) return;
    // isOpen() turns false as soon as closing begins, so a second Escape during the shrinking
    // opens the box again.
    if (c->isOpen())
        c->OnResumeButtonPressed();
    else
        c->OnPauseButtonPressed();
}

void PauseMenuKeys::onAppPause(bool paused) {
    // Reacts to leaving only; on return the box stays up until the player closes it.
    if (PauseMenuController* c = controller.get(); c && paused && !c->isOpen()) c->OnPauseButtonPressed();
}

}  // namespace taxi

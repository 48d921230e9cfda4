// The keyboard of a paused game.
#include "game/menus/PauseKeyboard.h"

#include "engine/input/Input.h"
#include "engine/scene/World.h"

namespace taxi {

void PauseKeyboard::take(eng::World& world) {
    if (auto* in = world.findSystem<eng::Input>()) in->limitKeysTo({eng::Key::Escape});
}

void PauseKeyboard::giveBack(eng::World& world) {
    if (auto* in = world.findSystem<eng::Input>()) in->unlimitKeys();
}

}  // namespace taxi

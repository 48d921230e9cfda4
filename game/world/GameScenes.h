// Registers the game's scenes ("Menu", "Gameplay") with the world.
#pragma once

namespace taxi {

// Safe to call more than once.
void registerGameScenes();

}  // namespace taxi

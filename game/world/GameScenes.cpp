// The scene table of the game.
#include "game/world/GameScenes.h"

#include "engine/scene/World.h"
#include "game/world/Services.h"

namespace taxi {

void registerGameScenes() {
    eng::World::registerScene("Menu", [](eng::Scene& s) { ensurePersistentServices(s); });
    eng::World::registerScene("Gameplay", [](eng::Scene& s) { ensurePersistentServices(s); });
}

}  // namespace taxi

// Creates the run-wide managers in the order they need each other.
#include "game/world/Services.h"

#include "engine/scene/World.h"
#include "game/audio/SoundManager.h"
#include "game/progress/GameManager.h"
#include "game/progress/SaveManager.h"

namespace taxi {

void ensurePersistentServices(eng::Scene& scene) {
    // The save store must exist before the game manager, which loads the record when created.
    if (!SaveManager::Instance) scene.createObject("SaveManager")->addComponent<SaveManager>();
    if (!GameManager::Instance) scene.createObject("GameManager")->addComponent<GameManager>();
    if (!SoundManager::Instance) scene.createObject("SoundManager")->addComponent<SoundManager>();
}

}  // namespace taxi

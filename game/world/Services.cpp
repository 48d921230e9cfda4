// Creates the run-wide managers in the order they need each other.
#include "game/world/Services.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/World.h"
#include "game/audio/GameSounds.h"
#include "game/audio/SceneMusicAutoPlay.h"
#include "game/audio/SoundManager.h"
#include "game/leaderboard/LeaderboardSetup.h"
#include "game/player/TouchInputManager.h"
#include "game/progress/GameManager.h"
#include "game/progress/SaveManager.h"

namespace taxi {

void ensurePersistentServices(eng::Scene& scene) {
    // The save store must exist before the game manager, which loads the record when created.
    if (!SaveManager::Instance) scene.createObject("SaveManager")->addComponent<SaveManager>();
    if (!GameManager::Instance) scene.createObject("GameManager")->addComponent<GameManager>();
    // The look input every camera reads: finger drags and mouse look.
    if (!TouchInputManager::Instance)
        scene.createObject("TouchInputManager")->addComponent<TouchInputManager>();
    if (!SoundManager::Instance) {
        eng::SceneObject* o = scene.createObject("SoundManager");
        auto* sm = o->addComponent<SoundManager>();
        sm->sounds = GameSounds::shared().soundEntries();
        // Heard sounds are made ahead on a worker; a silent run makes only what it plays.
        auto* audio = scene.world().findSystem<eng::AudioSystem>();
        if (audio && audio->backend() != eng::AudioBackend::Silent)
            GameSounds::shared().prepareInBackground();
        // Beside the manager so that it hears every scene load.
        o->addComponent<SceneMusicAutoPlay>();
    }
    Leaderboard::ensureLeaderboardClient(scene);
    // Progress cannot see audio (audio builds on progress); the coin sound is plugged in here.
    if (!GameManager::coinCollectSound)
        GameManager::coinCollectSound = [] {
            if (auto* sm = SoundManager::Instance.get()) sm->PlaySFX(SoundManager::SoundType::CoinCollect);
        };
}

}  // namespace taxi

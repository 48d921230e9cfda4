// Scene name to music.
#include "game/audio/SceneMusicAutoPlay.h"

#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/audio/SoundManager.h"

namespace taxi {

// Picks the music for a scene name and hands it to the sound manager, fed by the world's
// scene-loaded event while enabled.
void SceneMusicAutoPlay::OnSceneLoaded(const std::string& sceneName) {
    SoundManager* sm = SoundManager::Instance.get();
    if (!sm) return;
    if (sceneName == "Menu")
        sm->PlayMusic(SoundManager::SoundType::MenuMusic);
    else if (sceneName == "Gameplay" || sceneName == "Game")
        sm->PlayMusic(SoundManager::SoundType::GameplayMusic);
}

void SceneMusicAutoPlay::onEnable() {
    _sceneLoaded = world().onSceneLoaded.add([this](eng::Scene& s) { OnSceneLoaded(s.name()); });
}

void SceneMusicAutoPlay::onDisable() {
    world().onSceneLoaded.remove(_sceneLoaded);
    _sceneLoaded = 0;
}

// Covers a scene that was loaded before onEnable subscribed. If the event arrived as well,
// PlayMusic ignores the repeated type.
void SceneMusicAutoPlay::onFirstFrame() { OnSceneLoaded(world().activeScene().name()); }

}  // namespace taxi

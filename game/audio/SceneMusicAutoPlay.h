// Starts the right music whenever a scene loads: the menu track in "Menu", the gameplay track in
// "Gameplay" and "Game".
#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"

namespace taxi {

class SceneMusicAutoPlay : public eng::Behaviour {
public:
    SceneMusicAutoPlay() = default;
    SceneMusicAutoPlay(const SceneMusicAutoPlay& o) : Behaviour(o) {}

    // Plays the music that belongs to a scene of this name (nothing for other names or without a
    // sound manager).
    void OnSceneLoaded(const std::string& sceneName);

    void onEnable() override;
    void onDisable() override;
    void onFirstFrame() override;

private:
    eng::EventId _sceneLoaded = 0;
};

}  // namespace taxi

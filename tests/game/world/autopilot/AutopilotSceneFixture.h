// The real "Gameplay" scene with the bot installed in a given mode, and the bot found in it.
#pragma once

#include <string>

#include "engine/scene/World.h"
#include "game/autopilot/Autopilot.h"
#include "game/world/GameScenes.h"

namespace taxi::test {

struct AutopilotScene {
    explicit AutopilotScene(const std::string& mode) {
        SceneOptions o;
        o.autopilot = true;
        o.autopilotMode = mode;
        setSceneOptions(o);
        registerGameScenes();
    }
    ~AutopilotScene() { setSceneOptions({}); }
};

inline Autopilot* findBot(eng::World& world) {
    eng::SceneObject* o = world.find("Autopilot");
    return o ? o->getComponent<Autopilot>() : nullptr;
}

}  // namespace taxi::test

// The scene table of the game.
#include "game/world/GameScenes.h"

#include "engine/scene/World.h"
#include "game/world/GameplayScene.h"
#include "game/world/MenuScene.h"
#include "game/world/city/CityLayout.h"

namespace taxi {

namespace {
// Process-wide choices, set by the program and read when a scene is built, plus the table that
// maps scene names to their builders. Setting a seed or options does not rebuild a scene that
// already exists.
uint64_t g_citySeed = CityLayout::kDefaultSeed;
SceneOptions g_sceneOptions;
}  // namespace

void setCitySeed(uint64_t seed) { g_citySeed = seed; }
uint64_t citySeed() { return g_citySeed; }
void setSceneOptions(const SceneOptions& options) { g_sceneOptions = options; }
const SceneOptions& sceneOptions() { return g_sceneOptions; }

void registerGameScenes() {
    eng::World::registerScene("Menu", [](eng::Scene& s) { MenuScene::build(s); });
    // The options are read inside the lambda, when the steps are requested, so values set after
    // registration still count.
    eng::World::registerStagedScene("Gameplay", [] {
        GameplayScene::Options o;
        o.cameraView = sceneOptions().camera;
        o.debugViews = sceneOptions().debug;
        o.autopilot = sceneOptions().autopilot;
        o.autopilotMode = sceneOptions().autopilotMode;
        return GameplayScene::steps(o);
    });
}

}  // namespace taxi

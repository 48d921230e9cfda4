// The scene "Gameplay": the run-wide services, the generated city, the templates, the traffic,
// the player on foot beside the garage with the first garage car parked in front of it, the
// camera rig and the in-game interface.
#pragma once

#include <cstdint>
#include <vector>

#include "game/traffic/TrafficSetup.h"
#include "game/world/CityBuilder.h"
#include "game/world/GameplayHud.h"

namespace eng {
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi {

struct GameplayObjects {
    CityObjects city;
    HudObjects hud;
    eng::SceneObject* player = nullptr;
    eng::SceneObject* playerCar = nullptr;
    eng::SceneObject* camera = nullptr;
    eng::SceneObject* cameraRig = nullptr;
    eng::SceneObject* carSpawner = nullptr;
    std::vector<eng::SceneObject*> garageCarTemplates;
    std::vector<eng::SceneObject*> trafficCarTemplates;
    std::vector<eng::SceneObject*> driverTemplates;
    std::vector<eng::SceneObject*> pedestrianTemplates;
    std::vector<eng::SceneObject*> walkerTemplates;
    std::vector<eng::SceneObject*> passengerTemplates;
    eng::SceneObject* policeTemplate = nullptr;
};

class GameplayScene {
public:
    struct Options {
        uint64_t seed = 0;  // 0: the seed set for the city (setCitySeed)
        int maxTrafficCars = kGameplayMaxCars;
        float trafficSpawnRadius = 20.0f;  // no new car where another is this close
        int initialTrafficCars = 10;       // placed on the loop near the player at the start
        bool bakeNavigation = true;
        const char* cameraView = nullptr;  // "foot" (default), "car", "top"; null: $TAXI_CAMERA
    };
    static GameplayObjects build(eng::Scene& scene, const Options& options);
    static GameplayObjects build(eng::Scene& scene) { return build(scene, Options{}); }
};

}  // namespace taxi

// The scene "Gameplay": the run-wide services, the generated city, the templates, the player on
// foot beside the garage with the car chosen in the garage parked in front of it, the camera rig,
// the in-game interface, the traffic and the pause panel. Each subsystem installs itself with one
// call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "game/common/InstallContext.h"
#include "game/pedestrians/PedestrianSetup.h"
#include "game/traffic/TrafficSetup.h"

namespace eng {
class Scene;
}

namespace taxi {

class GameplayScene {
public:
    struct Options {
        uint64_t seed = 0;  // 0: the seed set for the city (setCitySeed)
        bool bakeNavigation = true;
        TrafficOptions traffic;
        // Pedestrians: walkers on the pavements (the city's own), the reactive kind, or both (then
        // the walkers' spawner switches the reactive one off); $TAXI_PEDESTRIANS ("walkers",
        // "reactive", "both", "none") overrides it.
        CityPedestrians pedestrians = CityPedestrians::Walkers;
        // The pause: the panel with settings (PauseManager) or, with $TAXI_PAUSE=box, the springing
        // box (PauseMenuController).
        bool pauseBox = false;
        std::string cameraView;               // "foot" (default), "car", "top"; empty: $TAXI_CAMERA
        std::vector<std::string> debugViews;  // shown from the start: "traffic", "police", ...
        bool autopilot = false;               // a bot plays through the scripted input
        std::string autopilotMode;            // "taxi" (also empty) or "crime"
    };
    // Returns what the installs made, for tests.
    static InstallContext build(eng::Scene& scene, const Options& options);
    static InstallContext build(eng::Scene& scene) { return build(scene, Options{}); }
    // The same build in pieces for a background load, one a frame, with the navigation baked on a
    // worker thread meanwhile.
    static std::vector<eng::SceneStep> steps(const Options& options);
};

}  // namespace taxi

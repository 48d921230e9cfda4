// Registers the game's scenes ("Menu", "Gameplay") with the world, and holds the seed the city
// is generated from (the program's --seed; a fixed default otherwise).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace taxi {

// Choices of the program's command line that the scenes take on when they are built.
struct SceneOptions {
    std::string camera;              // first view of the city: "foot", "car", "top"; empty: $TAXI_CAMERA
    std::vector<std::string> debug;  // debug views shown from the start: "traffic", "police", ...
    bool autopilot = false;          // a bot plays the city
    std::string autopilotMode;       // "taxi" (also empty) or "crime"
};

// Safe to call more than once.
void registerGameScenes();

void setCitySeed(uint64_t seed);
uint64_t citySeed();

void setSceneOptions(const SceneOptions& options);
const SceneOptions& sceneOptions();

}  // namespace taxi

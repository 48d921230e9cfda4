// Turns a CityLayout into scene objects: ground, carriageways with lane markings, pavements,
// parks, the square, buildings with windows, street furniture, static colliders, navigation
// sources (and the bake), the road and pavement waypoints, the garage with its safe-zone trigger
// and sliding door, the police station spawn point, and the sun and sky of a sunny day.
// Everything that never moves is drawn through static batches.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "game/world/city/CityLayout.h"

namespace eng {
class Scene;
class SceneObject;
class World;
}  // namespace eng

namespace taxi {

struct CityObjects {
    eng::SceneObject* root = nullptr;  // "City"
    eng::SceneObject* waypointRoot =
        nullptr;  // "RoadWaypoints": the loop (no "CarWayPoint" in its own name), in order, with a Path
    eng::SceneObject* pedestrianWaypoints = nullptr;  // "PedestrianWaypoints"
    eng::SceneObject* garage = nullptr;               // "Garage"
    eng::SceneObject* garageDoor = nullptr;           // "GarageDoor": the sliding part
    eng::SceneObject* garageSafeZone = nullptr;       // "GarageSafeZone": trigger volume
    eng::SceneObject* policeStation = nullptr;        // "PoliceStation"
    eng::SceneObject* policeStationSpawn = nullptr;   // "PoliceStationSpawn"
    eng::SceneObject* playerCarSpawn = nullptr;       // "PlayerCarSpawn"
    eng::SceneObject* playerFootSpawn = nullptr;      // "PlayerFootSpawn"
    eng::SceneObject* sun = nullptr;                  // "Sun"
    int staticRenderers = 0;
    int colliders = 0;
    int objects = 0;
    bool navBaked = false;
};

class CityBuilder {
public:
    struct Options {
        bool bakeNavigation = true;
        bool sun = true;  // the sun light and the sky settings of the renderer
    };

    static CityObjects build(eng::Scene& scene, const CityLayout& layout, const Options& options);
    static constexpr size_t kBuildingSlices = 4;
    static constexpr size_t kBuildSteps = 3 + kBuildingSlices;
    // The same build in kBuildSteps pieces to run in order (a background load runs one a frame);
    // result is filled when the last has run.
    static std::vector<std::function<void()>> buildSteps(eng::Scene& scene,
                                                         std::shared_ptr<const CityLayout> layout,
                                                         const Options& options,
                                                         std::shared_ptr<CityObjects> result);
    static CityObjects build(eng::Scene& scene, const CityLayout& layout) {
        return build(scene, layout, Options{});
    }

    // Sky, ambient light and fog of a clear day on the world's renderer.
    static void applyDaylight(eng::World& world);
    // The colour a camera clears to above the horizon (its background; the fog colour below).
    static eng::Color skyColor();
};

}  // namespace taxi

// What the install functions of a scene share. Each install reads what it needs and fills in what
// it makes, so later installs can reach it: the city's named objects, the body-only templates, the
// player, the player's car, the main camera and the interface canvas. A missing object stays null
// and whoever needs it skips its part.
//   InstallContext ctx(scene);
//   addCity(ctx, layout); addTemplates(ctx); ... addTraffic(ctx, options);
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "game/common/CarHandling.h"

namespace eng {
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi {

struct CarTemplate {
    eng::SceneObject* body = nullptr;
    CarHandling driving;
};

struct InstallContext {
    explicit InstallContext(eng::Scene& s) : scene(s) {}

    eng::Scene& scene;

    // Debug views to show from the start (the program's --debug): "traffic", "police", ...
    std::vector<std::string> debugViews;
    bool debugView(std::string_view name) const {
        return std::find(debugViews.begin(), debugViews.end(), name) != debugViews.end();
    }

    // The city.
    eng::SceneObject* cityRoot = nullptr;
    eng::SceneObject* waypointRoot = nullptr;         // road waypoints of the loop, in order
    eng::SceneObject* pedestrianWaypoints = nullptr;  // pavement waypoints
    eng::SceneObject* garage = nullptr;
    eng::SceneObject* garageDoor = nullptr;
    eng::SceneObject* garageSafeZone = nullptr;
    eng::SceneObject* policeStation = nullptr;
    eng::SceneObject* policeStationSpawn = nullptr;
    eng::SceneObject* playerCarSpawn = nullptr;
    eng::SceneObject* playerFootSpawn = nullptr;

    // Templates: bodies only (meshes, colliders, anchors); each subsystem adds its behaviours.
    std::vector<CarTemplate> garageCars;
    std::vector<CarTemplate> trafficCars;
    CarTemplate policeCar;
    eng::SceneObject* playerFigure = nullptr;  // the player's body with the gun in hand
    std::vector<eng::SceneObject*> drivers;    // seated figures for the traffic cars
    std::vector<eng::SceneObject*> pedestrians;
    std::vector<eng::SceneObject*> walkers;
    std::vector<eng::SceneObject*> passengers;

    // Made by the installs as they run.
    eng::SceneObject* player = nullptr;
    eng::SceneObject* playerCar = nullptr;
    eng::SceneObject* camera = nullptr;     // "Main Camera"
    eng::SceneObject* hudCanvas = nullptr;  // the in-game interface
};

}  // namespace taxi

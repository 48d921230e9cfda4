// Puts the taxi service into a scene: the Passenger and PassengerWalkAway behaviours on the
// body-only passenger templates, the pavement points beside the loop, the PassengerSpawner with
// its ride panel and coin counter, the coin flight, the locator (key G and "FindPassengerBtn")
// with its marker and toast, the passenger and destination on the minimap, and the icons drawn in
// code.
//   TaxiObjects taxi = addPassengers(ctx);
#pragma once

#include <vector>

#include "game/taxi/TaxiHud.h"

namespace eng {
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi {

class CoinAnimationSystem;
struct InstallContext;
class PassengerLocator;
class PassengerMessageToast;
class PassengerSpawner;

struct PassengerInstall {
    std::vector<eng::SceneObject*> passengerTemplates;  // figures with a "WaitingIcon" child
    eng::SceneObject* roadWaypoints = nullptr;          // the loop the traffic drives
    eng::SceneObject* player = nullptr;
    eng::SceneObject* hudCanvas = nullptr;  // "Canvas"; without it the service runs with no interface
};

struct TaxiObjects {
    PassengerSpawner* spawner = nullptr;
    PassengerLocator* locator = nullptr;
    PassengerMessageToast* toast = nullptr;
    CoinAnimationSystem* coins = nullptr;
    eng::SceneObject* passengerPoints = nullptr;
    TaxiHudObjects hud;
};

TaxiObjects addPassengers(eng::Scene& scene, const PassengerInstall& install);
// The same from a scene's install context (passenger templates, road waypoints, player, HUD canvas).
TaxiObjects addPassengers(InstallContext& ctx);

}  // namespace taxi

// Puts the police into a scene: the police driver and siren lights on the police car template,
// the WantedSystem with its panel, spawn points and station, the garage's safe zone and door, and
// the police debug overlay (F4).
//   taxi::addPolice(ctx);  // after addCarDriving and addPlayer
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace eng {
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi {

class WantedSystem;
struct InstallContext;

struct PoliceSceneLinks {
    eng::SceneObject* policeTemplate = nullptr;  // a car body with "LightBar", "BlueLight", "RedLight"
    eng::SceneObject* waypointRoot = nullptr;    // its children are also the police spawn points
    eng::SceneObject* player = nullptr;
    eng::SceneObject* policeStationSpawn = nullptr;
    eng::SceneObject* garageSafeZone = nullptr;  // trigger volume
    eng::SceneObject* garageDoor = nullptr;      // the sliding part
    // More road for the police route graph than the waypoints: points on streets the waypoints do
    // not cover. With any, the police drive a network of their own ("PoliceWaypoints": the
    // waypoints first, in order, then these), linked by sight only.
    std::vector<eng::Vec3> extraStreetPoints;
};

// Police spawn only at waypoints this near the player (and at least the wanted system's minimum
// away), so a chase starts within sight of a few blocks.
inline constexpr float kPoliceSpawnReach = 80.0f;

// Creates "WantedSystem" (with the wanted panel and a PoliceDebugOverlay) and returns it. Any
// link may be null: the part that needs it is left out.
WantedSystem* addPolice(eng::Scene& scene, const PoliceSceneLinks& links);

// The same from a scene's install context: its police car template, road waypoints, player,
// police station spawn and garage. Run after addCarDriving and addPlayer.
WantedSystem* addPolice(InstallContext& ctx, std::vector<eng::Vec3> extraStreetPoints = {});

// Fits a car body template for police work: a PoliceCarAI with the car's wheels and a
// PoliceSirenLight on its light bar and a minimap marker (no-op for parts already there).
void fitPoliceTemplate(eng::SceneObject& policeTemplate, eng::SceneObject* waypointRoot);

// The police network of links.extraStreetPoints under a new root (null without extra points).
eng::SceneObject* buildPoliceWaypoints(eng::Scene& scene, const PoliceSceneLinks& links);

}  // namespace taxi

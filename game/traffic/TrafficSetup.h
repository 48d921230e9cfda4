// Puts the traffic into a scene: the CarSpawner with its templates, spawn points and player, and
// the drivers' debug overlay (F3).
//   taxi::addTraffic(scene, trafficTemplates, city.waypointRoot, player);
#pragma once

#include <vector>

namespace eng {
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi {

class CarSpawner;

// The number of traffic cars the gameplay scene keeps round the player.
inline constexpr int kGameplayMaxCars = 30;

// Creates "CarSpawner" (with a TrafficDebugOverlay beside it) and returns its spawner. The
// templates should carry a CarAI; the waypoint root's children are the spawn points.
CarSpawner* addTraffic(eng::Scene& scene, const std::vector<eng::SceneObject*>& carTemplates,
                       eng::SceneObject* waypointRoot, eng::SceneObject* player,
                       int maxCars = kGameplayMaxCars);

}  // namespace taxi

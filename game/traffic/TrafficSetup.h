// Puts the traffic into a scene: the CarSpawner with its templates, spawn points and player, and
// the drivers' debug overlay (F3).
//   taxi::addTraffic(scene, trafficTemplates, city.waypointRoot, player);
//   taxi::addTraffic(ctx, options);  // drivers on ctx.trafficCars, then the same
#pragma once

#include <vector>

namespace eng {
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi {

class CarSpawner;
struct InstallContext;

// The number of traffic cars the gameplay scene keeps round the player.
inline constexpr int kGameplayMaxCars = 30;

// Creates "CarSpawner" (with a TrafficDebugOverlay beside it) and returns its spawner. The
// templates should carry a CarAI; the waypoint root's children are the spawn points.
CarSpawner* addTraffic(eng::Scene& scene, const std::vector<eng::SceneObject*>& carTemplates,
                       eng::SceneObject* waypointRoot, eng::SceneObject* player,
                       int maxCars = kGameplayMaxCars);

struct TrafficOptions {
    int maxCars = kGameplayMaxCars;
    // New cars start at rest: one put just ahead of a car in motion makes it brake hard and queues
    // the cars behind, so a spawn point needs the road clear well beyond the spawner's default 5 m.
    float spawnRadius = 20.0f;
    int initialCars = 10;  // put out by the spawner near the player at the start
};

// Gives every traffic car template of the context its driver (a CarAI on the car's wheels, with
// the seated figures of ctx.drivers), then creates the spawner round ctx.player on ctx.waypointRoot
// with its first cars. Run after addCarDriving and addPlayer.
CarSpawner* addTraffic(InstallContext& ctx, const TrafficOptions& options);

}  // namespace taxi

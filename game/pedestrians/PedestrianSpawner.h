// Keeps up to maxPedestrians reactive pedestrians in a ring round the player: one spawn per tick on
// a pavement waypoint between minSpawnDist and spawnRadius away, destroying those beyond
// despawnRadius (dead bodies included). One per scene, reached through Instance.
#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/pedestrians/PedWaypoints.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class PedestrianSpawner : public eng::Behaviour {
public:
    static eng::Ref<PedestrianSpawner> Instance;

    std::vector<eng::Ref<eng::SceneObject>> pedestrianTemplates;
    int maxPedestrians = 20;
    float spawnRadius = 200.0f;
    float despawnRadius = 250.0f;
    float minSpawnDist = 20.0f;
    float spawnInterval = 1.5f;  // s
    float groundOffset = 0.05f;  // m
    eng::Ref<eng::SceneObject> player;
    bool showGizmos = true;

    // Entries in the spawn list, counting those destroyed since the last tick.
    int ActiveCount() const { return static_cast<int>(_active.size()); }
    const std::vector<eng::Ref<eng::SceneObject>>& active() const { return _active; }
    int waypointCount() const { return static_cast<int>(_pedWPs.size()); }

    void CollectWaypoints();
    eng::Routine InitialSpawn();
    void TrySpawnOne();
    eng::SceneObject* GetValidWaypoint();
    void DespawnFar();
    void CleanDestroyed();

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    // A switched-off spawner spawns nothing more, its first burst included.
    void onDisable() override { stopAllRoutines(); }

private:
    std::vector<eng::Ref<eng::SceneObject>> _active;
    WaypointList _pedWPs;
    bool _tagged = false;  // the waypoints are the tagged ones the pedestrians would collect
    float _spawnTimer = 0.0f;
};

}  // namespace taxi

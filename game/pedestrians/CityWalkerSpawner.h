// Keeps up to maxWalkers city walkers round the player, pooling those that fall far behind instead
// of destroying them and reusing pooled ones before making new ones. One per scene (Instance); it
// replaces the reactive pedestrian spawner, which it switches off with its pedestrians.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/pedestrians/PedWaypoints.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class CityWalkerSpawner : public eng::Behaviour {
public:
    static eng::Ref<CityWalkerSpawner> Instance;

    std::vector<eng::Ref<eng::SceneObject>> walkerTemplates;
    int maxWalkers = 15;
    float spawnRadius = 180.0f;
    float despawnRadius = 220.0f;
    float minSpawnDist = 15.0f;
    float spawnInterval = 1.2f;  // s
    float groundOffset = 0.02f;  // m
    eng::Ref<eng::SceneObject> player;
    bool showGizmos = true;

    int ActiveCount() const { return static_cast<int>(_active.size()); }
    int PooledCount() const { return static_cast<int>(_pool.size()); }
    const std::vector<eng::Ref<eng::SceneObject>>& active() const { return _active; }
    void SetMaxWalkers(int newMax) { maxWalkers = newMax > 0 ? newMax : 0; }

    void CollectWaypoints();
    eng::Routine InitialSpawn();
    void CleanNulls();
    void DeactivateFar();
    bool IsBehindPlayer(const eng::Vec3& position) const;
    void SpawnOrActivate();
    eng::SceneObject* GetValidWaypoint();

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    void replaceReactiveSpawner();
    eng::SceneObject* takeFromPool();

    std::vector<eng::Ref<eng::SceneObject>> _active;
    std::vector<eng::Ref<eng::SceneObject>> _pool;
    WaypointList _pedWPs;
    float _spawnTimer = 0.0f;
    int _walkerCounter = 0;
};

}  // namespace taxi

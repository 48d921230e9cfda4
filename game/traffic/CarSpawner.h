// CarSpawner: keeps traffic round the player. Twice a second it fills free spawn points 150 to
// 200 m from the player with cars cloned from random templates, up to maxCars; once a second it
// removes cars that ended up more than 200 m away. One entry per spawn point: a point whose car is
// still tracked gets no second one, wherever that car has driven.
// On its first frame it can also put initialCars cars on points nearer the player, so the streets
// are not empty at the start; they are tracked, counted and removed like every other car.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class CarSpawner : public eng::Behaviour {
public:
    // --- settings ---
    std::vector<eng::Ref<eng::SceneObject>> carTemplates;
    eng::Ref<eng::SceneObject> waypointsParent;
    eng::Ref<eng::SceneObject> player;
    float spawnRadius = 5.0f;
    int maxCars = 0;
    float minSpawnDistance = 150.0f;
    float maxSpawnDistance = 200.0f;
    static constexpr float SPAWN_CHECK_INTERVAL = 0.5f;
    static constexpr float DESPAWN_CHECK_INTERVAL = 1.0f;
    // Cars placed on the first frame (at most maxCars), on free points initialMinDistance to
    // initialMaxDistance from the player and at least initialSpacing apart.
    int initialCars = 0;
    float initialMinDistance = 30.0f;
    float initialMaxDistance = 140.0f;
    float initialSpacing = 30.0f;

    // --- state ---
    struct ActiveCar {
        eng::Ref<eng::SceneObject> point;
        eng::Ref<eng::SceneObject> car;
    };
    std::vector<eng::Ref<eng::SceneObject>> waypoints;
    // Keyed by the spawn point's instance id (ids are never reused, unlike addresses).
    std::unordered_map<uint64_t, ActiveCar> activeCars;
    int carCount = 0;
    float minSpawnDistanceSqr = 0.0f;
    float maxSpawnDistanceSqr = 0.0f;
    float spawnCheckTimer = 0.0f;
    float despawnCheckTimer = 0.0f;

    // Totals for soak runs and the overlay.
    int spawnedTotal() const { return spawned_; }
    int removedTotal() const { return removed_; }

    void onFirstFrame() override;
    void onFrame() override;

    // The passes themselves (public for tests that step them directly).
    void SpawnPass();
    void RemovalPass();
    void PlaceInitialCars();

private:
    // Free for a car: within minSqr..maxSqr of the player, no entry, no car standing on it.
    bool pointUsable(const eng::SceneObject& point, float minSqr, float maxSqr) const;
    // True when a car was made.
    bool SpawnAt(int index);

    int spawned_ = 0;
    int removed_ = 0;
};

}  // namespace taxi

// Spawning traffic in a ring round the player and removing it beyond the ring.
#include "game/traffic/CarSpawner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/PortableMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/traffic/CarAI.h"

namespace taxi {

using eng::Quat;
using eng::Vec3;

// Traffic density is kept by two timed passes over one shared table. onFirstFrame squares the
// distance limits, copies the waypoint children and places the first cars; after that onFrame runs
// SpawnPass and RemovalPass on separate timers. Both ways of adding cars test a waypoint with
// pointUsable and then call SpawnAt, which records the car in activeCars under the waypoint's id.
// RemovalPass drops those entries again, which frees the waypoint. The passes read the squared
// limits made here, so they need this method to have run first.
void CarSpawner::onFirstFrame() {
    minSpawnDistanceSqr = minSpawnDistance * minSpawnDistance;
    maxSpawnDistanceSqr = maxSpawnDistance * maxSpawnDistance;
    waypoints.clear();
    if (eng::SceneObject* parent = waypointsParent.get()) {
        for (eng::SceneObject* c : parent->children()) waypoints.emplace_back(c);
    } else {
        eng::log::warning("CarSpawner: No waypoints parent set; no traffic will spawn.");
    }
    PlaceInitialCars();
}

// Takes points greedily in waypoint order until initialCars or maxCars is reached, whichever is
// smaller. With 10 wanted and maxCars 6, it stops at 6.
void CarSpawner::PlaceInitialCars() {
    if (carTemplates.empty()) return;
    const int target = std::min(initialCars, maxCars);
    const float minSqr = initialMinDistance * initialMinDistance;
    const float maxSqr = initialMaxDistance * initialMaxDistance;
    std::vector<Vec3> placed;
    for (int i = 0; i < static_cast<int>(waypoints.size()) && carCount < target; ++i) {
        eng::SceneObject* point = waypoints[i].get();
        if (!point || !pointUsable(*point, minSqr, maxSqr)) continue;
        bool spaced = true;
        // Spacing is checked against the points already filled in this call, so the first usable
        // point in the list wins and later ones within initialSpacing of it are skipped.
        for (const Vec3& q : placed) spaced = spaced && (q - point->position()).length() >= initialSpacing;
        if (!spaced || !SpawnAt(i)) continue;
        placed.push_back(point->position());
        ++carCount;
    }
}

void CarSpawner::onFrame() {
    float dt = time().deltaTime;
    spawnCheckTimer += dt;
    despawnCheckTimer += dt;
    if (spawnCheckTimer >= SPAWN_CHECK_INTERVAL) {
        // The timer restarts from zero instead of keeping the remainder, so a 1.2 s frame causes
        // one spawn pass, not two.
        spawnCheckTimer = 0.0f;
        if (carCount < maxCars) SpawnPass();
        // Recounting from the table brings in what RemovalPass erased. After a full count, the
        // first check only lowers carCount, and the next one can spawn again.
        carCount = static_cast<int>(activeCars.size());
    }
    if (despawnCheckTimer >= DESPAWN_CHECK_INTERVAL) {
        despawnCheckTimer = 0.0f;
        RemovalPass();
    }
}

// Without a player no point is usable. The cheap distance and table tests come before the physics
// query, which is skipped when there is no physics world. With limits 150 and 200 m, a point 160 m
// away gives 25600, between 22500 and 40000, and passes.
bool CarSpawner::pointUsable(const eng::SceneObject& point, float minSqr, float maxSqr) const {
    eng::SceneObject* p = player.get();
    if (!p) return false;
    float d2 = (point.position() - p->position()).sqrLength();
    if (d2 < minSqr || d2 > maxSqr) return false;
    if (activeCars.count(point.instanceId())) return false;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics) return true;
    for (eng::Collider* c : physics->overlapSphere(point.position(), spawnRadius))
        if (c->object().compareTag("Car")) return false;
    return true;
}

void CarSpawner::SpawnPass() {
    if (carTemplates.empty()) return;
    for (int i = 0; i < static_cast<int>(waypoints.size()); ++i) {
        if (carCount >= maxCars) break;
        eng::SceneObject* point = waypoints[i].get();
        if (!point || !pointUsable(*point, minSpawnDistanceSqr, maxSpawnDistanceSqr)) continue;
        SpawnAt(i);
        ++carCount;
    }
}

// Expects a live waypoint at index and a non-empty carTemplates; both callers check these first,
// so the random index has at least one slot to pick.
bool CarSpawner::SpawnAt(int index) {
    eng::SceneObject* point = waypoints[index].get();
    const eng::Ref<eng::SceneObject>& pick =
        carTemplates[world().random().range(0, static_cast<int>(carTemplates.size()))];
    eng::SceneObject* tpl = pick.get();
    Quat rot = point->rotation();
    // The car faces the next waypoint in the list. The last waypoint, or one whose successor is
    // gone or directly above or below it, keeps its own rotation. A successor 10 m along +x gives
    // atan2(10, 0), a yaw of 90 degrees.
    if (index + 1 < static_cast<int>(waypoints.size())) {
        if (eng::SceneObject* next = waypoints[index + 1].get()) {
            Vec3 d = next->position() - point->position();
            d.y = 0.0f;
            // Turned about the vertical only; pitch and roll stay 0.
            if (d.sqrLength() > 1e-8f)
                rot = Quat::euler(0.0f, eng::portable::atan2(d.x, d.z) * eng::kRad2Deg, 0.0f);
        }
    }
    eng::SceneObject* car = nullptr;
    if (tpl) car = world().instantiate(*tpl, point->position(), rot);
    if (!car) {
        // An empty template slot: the point stays free for the next pass.
        eng::log::warning("CarSpawner: Car template missing; nothing spawned.");
        return false;
    }
    activeCars[point->instanceId()] =
        ActiveCar{eng::Ref<eng::SceneObject>(point), eng::Ref<eng::SceneObject>(car)};
    ++spawned_;
    return true;
}

// Also clears entries whose car was destroyed elsewhere, which would otherwise block their
// waypoint for good. Without a player only those entries go. erase returns the following iterator,
// so the loop advances by itself only for cars it keeps.
void CarSpawner::RemovalPass() {
    eng::SceneObject* p = player.get();
    for (auto it = activeCars.begin(); it != activeCars.end();) {
        eng::SceneObject* car = it->second.car.get();
        if (!car || car->pendingDestroy()) {
            it = activeCars.erase(it);
            continue;
        }
        if (p && (car->position() - p->position()).sqrLength() > maxSpawnDistanceSqr) {
            // The driver is reached through the car's CarAI, so it is destroyed before the car.
            if (CarAI* ai = car->getComponent<CarAI>())
                if (eng::SceneObject* d = ai->driver.get()) world().destroy(d);
            world().destroy(car);
            ++removed_;
            it = activeCars.erase(it);
            continue;
        }
        ++it;
    }
}

}  // namespace taxi

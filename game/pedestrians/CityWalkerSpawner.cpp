// City walkers round the player, with their pool.
#include "game/pedestrians/CityWalkerSpawner.h"

#include <algorithm>
#include <string>

#include "engine/core/Random.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/pedestrians/CityWalker.h"
#include "game/pedestrians/PedestrianSpawner.h"
#include "game/pedestrians/Pedestrians.h"
#include "game/player/PlayerMovement.h"

namespace taxi {

using eng::SceneObject;
using eng::Vec3;

// Each due tick clears out gone walkers, moves distant ones from _active to _pool, then brings in
// at most one while there is room. Whoever is brought in, by the tick or by the first burst, comes
// through SpawnOrActivate, which prefers a sleeping walker from _pool to a new copy of a template.
// The waypoints have to be collected first, since an empty list makes SpawnOrActivate return at
// once.
eng::Ref<CityWalkerSpawner> CityWalkerSpawner::Instance;

void CityWalkerSpawner::onCreate() {
    if (!eng::claimInstance(Instance, this)) return;
    replaceReactiveSpawner();
}

void CityWalkerSpawner::replaceReactiveSpawner() {
    PedestrianSpawner* reactive = PedestrianSpawner::Instance.get();
    // Works only if the reactive spawner has already claimed its Instance, so that one has to be
    // created first.
    if (!reactive || reactive->destroyed()) return;
    reactive->setEnabled(false);
    // "CityPed" is the prefix TrySpawnOne gives its copies; pedestrians under other names are left
    // alone.
    for (Pedestrians* p : world().findObjectsOfType<Pedestrians>(true))
        if (p->object().name.starts_with("CityPed")) world().destroy(&p->object());
}

void CityWalkerSpawner::onFirstFrame() {
    if (!player)
        if (auto* m = world().findObjectOfType<PlayerMovement>()) player = &m->object();
    CollectWaypoints();
    startRoutine(InitialSpawn());
}

void CityWalkerSpawner::CollectWaypoints() {
    _pedWPs = PedWaypoints::tagged(world());
    // Two tagged waypoints or fewer count as too few, and the search by name then replaces them;
    // three are enough.
    if (_pedWPs.size() <= 2) _pedWPs = PedWaypoints::named(world());
}

eng::Routine CityWalkerSpawner::InitialSpawn() {
    // With the default 15 this brings in six walkers, from 1 s to about 2.5 s after the start; a
    // limit of 0 brings in none.
    return PedWaypoints::spawnBurst(std::min(maxWalkers, 6), 0.3f, [this] { SpawnOrActivate(); });
}

void CityWalkerSpawner::onFrame() {
    if (!player || !PedWaypoints::tickDue(_spawnTimer, time().deltaTime, spawnInterval)) return;
    CleanNulls();
    DeactivateFar();
    if (ActiveCount() < maxWalkers) SpawnOrActivate();
}

void CityWalkerSpawner::CleanNulls() { PedWaypoints::dropGone(_active); }

bool CityWalkerSpawner::IsBehindPlayer(const Vec3& position) const {
    const SceneObject* p = player.get();
    if (!p) return false;
    Vec3 to = position - p->position();
    to.y = 0.0f;
    const float len = to.length();
    // A point at the player's own spot has no direction; the zero vector gives a dot product of 0,
    // which is not behind.
    to = len < 1e-5f ? Vec3{} : to / len;
    Vec3 fwd = p->forward();
    fwd.y = 0.0f;
    // Straight behind gives -1 and right beside gives 0, so with a level gaze -0.3 means more than
    // about 107 degrees off the line of sight.
    return Vec3::dot(to, fwd) < -0.3f;
}

void CityWalkerSpawner::DeactivateFar() {
    const SceneObject* p = player.get();
    if (!p) return;
    // Runs backwards so that an erase shifts only entries already looked at.
    for (size_t i = _active.size(); i-- > 0;) {
        SceneObject* o = _active[i].get();
        if (!o || o->pendingDestroy()) {
            _active.erase(_active.begin() + static_cast<long>(i));
            continue;
        }
        const float d = Vec3::distance(o->position(), p->position());
        // With the defaults a walker 40 m behind the player is pooled while one 40 m ahead stays
        // until it is past 220 m.
        if (d > despawnRadius || (d > 2.0f * minSpawnDist && IsBehindPlayer(o->position()))) {
            o->setActive(false);
            _pool.emplace_back(o);
            _active.erase(_active.begin() + static_cast<long>(i));
        }
    }
}

SceneObject* CityWalkerSpawner::GetValidWaypoint() {
    return PedWaypoints::validSpawn(_pedWPs, player.get(), minSpawnDist, spawnRadius, random());
}

SceneObject* CityWalkerSpawner::takeFromPool() {
    for (size_t i = _pool.size(); i-- > 0;) {
        SceneObject* o = _pool[i].get();
        // Gone entries are stepped over but stay in the pool, so PooledCount still includes them.
        if (!o || o->pendingDestroy()) continue;
        _pool.erase(_pool.begin() + static_cast<long>(i));
        return o;
    }
    return nullptr;
}

void CityWalkerSpawner::SpawnOrActivate() {
    if (_pedWPs.empty() || walkerTemplates.empty()) return;
    // The place is settled before the pool is touched; otherwise a failed pick would take a walker
    // out of the pool and lose it.
    SceneObject* wp = GetValidWaypoint();
    if (!wp) return;
    const Vec3 place = PedWaypoints::groundBelow(wp->position()) + Vec3{0, groundOffset, 0};
    SceneObject* walker = takeFromPool();
    if (walker) {
        const float yaw = random().range(0.0f, 360.0f);
        // Moved while still inactive, so it never shows at the place where it was pooled.
        walker->setPositionAndRotation(place, eng::Quat::angleAxis(yaw, Vec3::up()));
        walker->setActive(true);
        if (auto* w = walker->getComponent<CityWalker>()) {
            w->waypoints = _pedWPs;
            w->Reactivate();
        }
    } else {
        const auto& slot =
            walkerTemplates[static_cast<size_t>(random().range(0, static_cast<int>(walkerTemplates.size())))];
        const SceneObject* tpl = slot.get();
        if (!tpl) return;
        const float yaw = random().range(0.0f, 360.0f);
        walker = world().instantiate(*tpl, place, eng::Quat::angleAxis(yaw, Vec3::up()));
        // The counter only rises, so this spawner gives no name twice, unlike a name built from
        // the list size.
        walker->name = "CityWalker_" + std::to_string(_walkerCounter++);
        auto* w = walker->getComponent<CityWalker>();
        if (!w) {
            world().destroy(walker);
            return;
        }
        w->waypoints = _pedWPs;
    }
    _active.emplace_back(walker);
}

}  // namespace taxi

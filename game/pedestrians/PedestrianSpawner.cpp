// Reactive pedestrians round the player.
#include "game/pedestrians/PedestrianSpawner.h"

#include <algorithm>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/pedestrians/Pedestrians.h"
#include "game/player/PlayerMovement.h"

namespace taxi {

// Once a player is known, each due tick tidies _active, destroys pedestrians left too far behind
// and then adds at most one if the list is below the limit. Tidying comes first so that the count
// is right and freed places can be filled in the same tick. The first burst uses the same
// TrySpawnOne, and both need the waypoints gathered on the first frame.
eng::Ref<PedestrianSpawner> PedestrianSpawner::Instance;

void PedestrianSpawner::onCreate() { eng::claimInstance(Instance, this); }

void PedestrianSpawner::onFirstFrame() {
    if (!player)
        if (auto* m = world().findObjectOfType<PlayerMovement>()) player = &m->object();
    CollectWaypoints();
    startRoutine(InitialSpawn());
}

void PedestrianSpawner::CollectWaypoints() {
    _pedWPs = PedWaypoints::tagged(world());
    // The same threshold as for the walkers, but remembered, since it decides whether new
    // pedestrians are handed this list.
    _tagged = _pedWPs.size() > 2;
    if (!_tagged) _pedWPs = PedWaypoints::named(world());
    eng::log::info(
        eng::format("PedestrianSpawner: {0} PedWayPoints found", static_cast<int>(_pedWPs.size())));
}

eng::Routine PedestrianSpawner::InitialSpawn() {
    // With the default 20 this makes eight tries, from 1 s to about 2.4 s after the start.
    return PedWaypoints::spawnBurst(std::min(maxPedestrians, 8), 0.2f, [this] { TrySpawnOne(); });
}

void PedestrianSpawner::onFrame() {
    // Without a player the timer stands still. It starts at 0, so the first frame with a player is
    // already due.
    if (!player || !PedWaypoints::tickDue(_spawnTimer, time().deltaTime, spawnInterval)) return;
    CleanDestroyed();
    DespawnFar();
    if (ActiveCount() < maxPedestrians) TrySpawnOne();
}

void PedestrianSpawner::CleanDestroyed() { PedWaypoints::dropGone(_active); }

void PedestrianSpawner::DespawnFar() {
    const eng::SceneObject* p = player.get();
    // Backwards, so that erasing an entry does not make the loop skip its neighbour.
    for (size_t i = _active.size(); i-- > 0;) {
        eng::SceneObject* o = _active[i].get();
        if (!o || o->pendingDestroy()) {
            _active.erase(_active.begin() + static_cast<long>(i));
        } else if (p && eng::Vec3::distance(o->position(), p->position()) > despawnRadius) {
            world().destroy(o);
            _active.erase(_active.begin() + static_cast<long>(i));
        }
    }
}

eng::SceneObject* PedestrianSpawner::GetValidWaypoint() {
    return PedWaypoints::validSpawn(_pedWPs, player.get(), minSpawnDist, spawnRadius, random());
}

void PedestrianSpawner::TrySpawnOne() {
    if (_pedWPs.empty() || pedestrianTemplates.empty()) return;
    eng::SceneObject* wp = GetValidWaypoint();
    if (!wp) return;
    const eng::Vec3 ground = PedWaypoints::groundBelow(wp->position());
    const auto& slot = pedestrianTemplates[static_cast<size_t>(
        random().range(0, static_cast<int>(pedestrianTemplates.size())))];
    const eng::SceneObject* tpl = slot.get();
    const float yaw = random().range(0.0f, 360.0f);
    if (!tpl) return;
    eng::SceneObject* ped = world().instantiate(*tpl, ground + eng::Vec3{0, groundOffset, 0},
                                                eng::Quat::angleAxis(yaw, eng::Vec3::up()));
    // The number is the current list size, so names can repeat after removals. The prefix matters:
    // the walker spawner finds these pedestrians by it.
    ped->name = "CityPed_" + std::to_string(_active.size());
    auto* behaviour = ped->getComponent<Pedestrians>();
    if (!behaviour) {
        world().destroy(ped);
        return;
    }
    // Has to happen before the pedestrian's first frame, which searches the scene itself if its
    // list is empty. Waypoints found only by name are not passed on, and a template's own list is
    // kept.
    if (_tagged && behaviour->waypoints.empty()) behaviour->waypoints = _pedWPs;
    _active.emplace_back(ped);
}

}  // namespace taxi

// Pavement waypoints and shared figure helpers.
#include "game/pedestrians/PedWaypoints.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/common/GameLayers.h"

namespace taxi {

namespace {
// Helpers without state of their own, shared by the spawners and the pedestrians. A spawner
// collects a waypoint list, picks from it with validSpawn and sets the figure on what groundBelow
// finds, while spawnBurst and tickDue decide when that happens. The lists hold references to
// objects that may vanish later, so entries are checked with exists before use.
constexpr std::string_view kName = "PedWayPoint";
constexpr std::string_view kTag = "waypoint";

bool hasWaypointName(const eng::SceneObject* o) { return o->name.find(kName) != std::string::npos; }
}  // namespace

WaypointList PedWaypoints::tagged(eng::World& world) {
    WaypointList out;
    for (eng::SceneObject* o : world.findAllWithTag(kTag))
        if (hasWaypointName(o)) out.emplace_back(o);
    return out;
}

WaypointList PedWaypoints::named(eng::World& world) {
    WaypointList out;
    for (eng::SceneObject* o : world.activeScene().objects())
        if (o && !o->pendingDestroy() && hasWaypointName(o)) out.emplace_back(o);
    return out;
}

WaypointList PedWaypoints::anyTagged(eng::World& world) {
    WaypointList out;
    for (eng::SceneObject* o : world.findAllWithTag(kTag)) out.emplace_back(o);
    return out;
}

bool PedWaypoints::exists(const eng::Ref<eng::SceneObject>& w) {
    const eng::SceneObject* o = w.get();
    return o && !o->pendingDestroy();
}

void PedWaypoints::dropGone(WaypointList& list) {
    std::erase_if(list, [](const eng::Ref<eng::SceneObject>& o) { return !exists(o); });
}

// spawnOne is taken by value, so the routine keeps its own copy across the waits; whatever it
// captured must live as long as the routine runs.
eng::Routine PedWaypoints::spawnBurst(int count, float gap, std::function<void()> spawnOne) {
    co_await eng::WaitSeconds{1.0f};
    for (int i = 0; i < count; ++i) {
        spawnOne();
        co_await eng::WaitSeconds{gap};
    }
}

// The timer restarts at the full interval and drops any overshoot, so a long frame gives one tick,
// not several: 0.01 s left and a dt of 0.05 s give true and a timer of 1.2 for that interval. A
// timer that starts at 0 is due on the first call.
bool PedWaypoints::tickDue(float& timer, float dt, float interval) {
    timer -= dt;
    if (timer > 0.0f) return false;
    timer = interval;
    return true;
}

eng::SceneObject* PedWaypoints::validSpawn(const WaypointList& list, const eng::SceneObject* player,
                                           float minDist, float maxDist, eng::Random& random) {
    WaypointList order = list;
    // Shuffling the copy makes the first match a random one and leaves the caller's order alone.
    random.shuffle(order);
    for (const auto& w : order) {
        if (!exists(w)) continue;
        if (!player) return w.get();
        const float d = eng::Vec3::distance(w->position(), player->position());
        if (d >= minDist && d <= maxDist) return w.get();
    }
    // Second pass for when the ring is empty: with limits 15 and 180, waypoints at 5 m and 250 m
    // give the one at 250 m. Too far is accepted, too near is not.
    for (const auto& w : order) {
        if (!exists(w)) continue;
        if (!player || eng::Vec3::distance(w->position(), player->position()) >= minDist) return w.get();
    }
    return nullptr;
}

eng::Vec3 PedWaypoints::groundBelow(const eng::Vec3& p) {
    eng::RaycastHit hit;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    // Starting 3 m up also finds ground slightly above the point; the ray ends 7 m below it.
    if (physics && physics->raycast(p + eng::Vec3{0, 3.0f, 0}, eng::Vec3::down(), &hit, 10.0f,
                                    eng::kDefaultRaycastLayers, eng::QueryTriggers::Ignore))
        return hit.point;
    return p;
}

bool PedWaypoints::setLayerRecursively(eng::SceneObject* obj, std::string_view layerName, bool logMissing) {
    if (!obj) return false;
    const int layer = eng::Layers::nameToLayer(layerName);
    if (layer < 0) {
        if (logMissing) eng::log::error("Layer '" + std::string(layerName) + "' وجود نداره!");
        return false;
    }
    std::vector<eng::SceneObject*> stack{obj};
    while (!stack.empty()) {
        eng::SceneObject* o = stack.back();
        stack.pop_back();
        o->layer = layer;
        // Pushed in reverse so that the first child is popped first.
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
    return true;
}

}  // namespace taxi

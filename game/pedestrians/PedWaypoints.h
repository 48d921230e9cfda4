// The pavement waypoints the pedestrians walk to and spawn on, and the small scene helpers both
// pedestrian kinds share: collecting the waypoints, choosing a spawn waypoint in a ring round the
// player, the spawners' pace (a first burst, then one tick an interval), finding the ground under a
// point and setting a layer on a whole figure.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace eng {
class Random;
class SceneObject;
class World;
}  // namespace eng

namespace taxi {

using WaypointList = std::vector<eng::Ref<eng::SceneObject>>;

class PedWaypoints {
public:
    // Objects tagged "waypoint" whose name contains "PedWayPoint", in scene order.
    static WaypointList tagged(eng::World& world);
    // Every object of the active scene whose name contains "PedWayPoint", whatever its tag.
    static WaypointList named(eng::World& world);
    // Every object tagged "waypoint".
    static WaypointList anyTagged(eng::World& world);

    // Present and not on its way out.
    static bool exists(const eng::Ref<eng::SceneObject>& w);
    // Drops the entries that no longer exist.
    static void dropGone(WaypointList& list);

    // A spawner's first people: after 1 s, count calls of spawnOne, gap seconds apart.
    static eng::Routine spawnBurst(int count, float gap, std::function<void()> spawnOne);
    // A spawner's tick: counts timer down by dt; true when it ran out (it starts again at interval).
    static bool tickDue(float& timer, float dt, float interval);

    // A spawn waypoint from a shuffled copy of the list: the first within [minDist, maxDist] of
    // the player, else the first at least minDist away; without a player the first that exists.
    // Null when nothing qualifies.
    static eng::SceneObject* validSpawn(const WaypointList& list, const eng::SceneObject* player,
                                        float minDist, float maxDist, eng::Random& random);

    // The ground below a point: a ray from 3 m above it, 10 m down (trigger volumes ignored);
    // the point itself when nothing is there.
    static eng::Vec3 groundBelow(const eng::Vec3& p);

    // Sets the named layer on obj and everything below it. False when the layer is unknown (then
    // nothing changes; logMissing says whether that is worth an error line).
    static bool setLayerRecursively(eng::SceneObject* obj, std::string_view layerName, bool logMissing);
};

}  // namespace taxi

// Pavement points beside the loop.
#include "game/taxi/PassengerPoints.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace taxi {

using eng::SceneObject;
using eng::Vec3;

namespace {

// Builds passenger stopping points on the pavement beside a closed loop of road waypoints. For
// each waypoint on a straight stretch, buildPassengerPoints steps sideways to the kerb and keeps
// the spot only if onPavement accepts it and its surroundings and, when a navigation mesh exists,
// a walkable place is near. onPavement casts a ray from 30 above to 30 below the point and accepts
// ground within the allowed height band; without physics or a hit it refuses.
bool onPavement(const Vec3& p, const PassengerPointRules& r) {
    eng::RaycastHit hit;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics || !physics->raycast(p + Vec3{0, 30, 0}, Vec3::down(), &hit, 60.0f,
                                      eng::kDefaultRaycastLayers, eng::QueryTriggers::Ignore))
        return false;
    return hit.point.y >= r.minGroundY && hit.point.y <= r.maxGroundY;
}

}  // namespace

// Returns null without waypoints, but an empty root when no spot qualifies.
SceneObject* buildPassengerPoints(eng::Scene& scene, SceneObject* roadWaypoints,
                                  const PassengerPointRules& r) {
    if (!roadWaypoints || roadWaypoints->children().empty()) return nullptr;
    SceneObject* root = scene.createObject("PassengerPoints");
    eng::NavMesh* nav = scene.world().findSystem<eng::NavMesh>();
    const bool useNav = nav && nav->hasMesh();
    const eng::NavAreaMask walkable = eng::NavMesh::areaMaskFromName("Walkable");
    const auto& wps = roadWaypoints->children();
    int made = 0;
    for (size_t i = 0; i < wps.size(); ++i) {
        const Vec3 here = wps[i]->position();
        // The index wraps, so the last waypoint leads to the first.
        Vec3 along = wps[(i + 1) % wps.size()]->position() - here;
        Vec3 before = here - wps[(i + wps.size() - 1) % wps.size()]->position();
        along.y = before.y = 0;
        // Coinciding waypoints give no direction to normalise.
        if (along.sqrLength() < 1e-4f || before.sqrLength() < 1e-4f) continue;
        along = along.normalized();
        // Only where the road runs straight: in a turn "right of the lane" points into a corner.
        if (Vec3::dot(along, before.normalized()) < 0.985f) continue;
        const Vec3 kerbward{along.z, 0, -along.x};  // right of the driving direction
        Vec3 p = here + kerbward * r.kerbSide;
        p.y = 0;
        // Checks the spot itself, both ways along the road and a step back towards the lane, so
        // the pavement has to extend around the point.
        if (!onPavement(p, r) || !onPavement(p + along * r.alongRoad, r) ||
            !onPavement(p - along * r.alongRoad, r) || !onPavement(p - kerbward * r.kerbClearance, r))
            continue;
        if (useNav) {
            eng::NavHit hit;
            if (!nav->samplePosition(p + Vec3{0, 0.15f, 0}, hit, r.navSnap,
                                     walkable ? walkable : eng::kAllNavAreas))
                continue;
        }
        // Counts accepted points only, so the names run without gaps.
        SceneObject* o = scene.createObject("PassengerPoint (" + std::to_string(made++) + ")", root);
        o->setPosition(p);
        // Right-hand direction along the kerb (the driving direction).
        o->setRotation(eng::Quat::lookRotation(-kerbward));
    }
    if (made == 0) eng::log::warning("PassengerPoints: no pavement beside the road waypoints");
    return root;
}

}  // namespace taxi

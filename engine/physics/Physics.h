// What scene queries take and answer: rays, line tests, sphere and capsule sweeps, sphere and box
// overlaps, with a layer mask and a choice about trigger volumes. The queries themselves are
// PhysicsWorld's members (PhysicsWorld::current() for the running world's).
// Static geometry is answered by the physics world's own bounding-volume hierarchy with exact shape
// tests (rays walk a ground-plane grid of the same shapes instead, with the same answers); moving
// bodies by a second, per-step hierarchy. Rays and sweeps do not report shapes that
// contain their start point (meshes excepted, which are hit from either side).
#pragma once

#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Layers.h"

namespace eng {

class Collider;
class RigidBody;
class SceneObject;

// Every layer except "Ignore Raycast".
constexpr LayerMask kDefaultRaycastLayers = ~layerBit(Layers::IgnoreRaycast);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

enum class QueryTriggers {
    UseGlobal,  // the world's queriesHitTriggers setting (true by default)
    Ignore,
    Collide
};

struct RaycastHit {
    Vec3 point;
    Vec3 normal;            // surface normal, facing the query
    float distance = 0.0f;  // along the query from its origin
    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr;  // the collider's body, null for static geometry
    int triangleIndex = -1;          // mesh colliders only

    // The collider's own object.
    SceneObject* object() const;
};

}  // namespace eng

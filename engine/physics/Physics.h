// Scene queries: rays, line tests, sphere and capsule sweeps, sphere and box overlaps, with a layer
// mask and a choice about trigger volumes. The free functions act on the current world's
// PhysicsWorld; the same calls exist as its members.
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

namespace Physics {

bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit = nullptr,
             float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
             QueryTriggers triggers = QueryTriggers::UseGlobal);
// Every collider the ray crosses (one hit each, its nearest), sorted by distance.
std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                   LayerMask mask = kDefaultRaycastLayers,
                                   QueryTriggers triggers = QueryTriggers::UseGlobal);
// A ray from start to end.
bool linecast(const Vec3& start, const Vec3& end, RaycastHit* hit = nullptr,
              LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit = nullptr,
                float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                QueryTriggers triggers = QueryTriggers::UseGlobal);
std::vector<RaycastHit> sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                      float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                                      QueryTriggers triggers = QueryTriggers::UseGlobal);
// A capsule between the sphere centres p1 and p2 swept along direction.
bool capsuleCast(const Vec3& p1, const Vec3& p2, float radius, const Vec3& direction,
                 RaycastHit* hit = nullptr, float maxDistance = kInfinity,
                 LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
std::vector<Collider*> overlapSphere(const Vec3& center, float radius, LayerMask mask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal);
bool checkSphere(const Vec3& center, float radius, LayerMask mask = kDefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
std::vector<Collider*> overlapBox(const Vec3& center, const Vec3& halfExtents,
                                  const Quat& rotation = Quat::identity(), LayerMask mask = kAllLayers,
                                  QueryTriggers triggers = QueryTriggers::UseGlobal);

// Layer collision matrix (symmetric): bodies on layers that ignore each other pass through.
void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool getIgnoreLayerCollision(int layerA, int layerB);
Vec3 gravity();
void setGravity(const Vec3& g);

}  // namespace Physics
}  // namespace eng

// The physics of a World: a WorldSystem that owns the Bullet world (kept out of this header), the
// bodies, colliders, wheels and character capsules of the running scenes, the layer collision
// matrix and the scene queries. physicsStep() advances exactly one fixed step; afterPhysicsStep()
// delivers collision-begin and trigger-enter notifications.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/World.h"

namespace eng {

class Collider;
class RigidBody;
class Wheel;
namespace detail {
struct PhysicsImpl;
struct ColliderRec;
struct BodyRec;
struct WheelRec;
}  // namespace detail

// Which code answers queries; Bullet is kept for comparison and measurement. Bullet's ray test
// runs its default sub-simplex cast, or its GJK cast (BulletGjk); both can be a few millimetres
// off and graze edges wrongly, which is why the fast path is exact instead. FastHierarchy is the
// fast path with static rays descending the hierarchy instead of walking the ground-plane grid
// (the same answers; kept to measure and check the grid).
enum class QueryBackend { Fast, Bullet, BulletGjk, FastHierarchy };

class PhysicsWorld : public WorldSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current world's physics; null, with an error logged, when there is no world or it has
    // no physics system (colliders, bodies and wheels create it; so does world.system<PhysicsWorld>()).
    static PhysicsWorld* current();

    void physicsStep(float dt) override;
    void afterPhysicsStep() override;
    // A scene's colliders go into Bullet once it is built, not at whichever query comes first.
    void sceneLoaded(Scene& scene) override;

    Vec3 gravity() const;
    void setGravity(const Vec3& g);
    bool queriesHitTriggers = true;
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool getIgnoreLayerCollision(int a, int b) const;
    // Layers that layer collides with.
    LayerMask layerCollisionMask(int layer) const;

    // --- queries (see Physics.h) ---
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit = nullptr,
                 float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal);
    // The free distance along each of count directions from one origin: for each, the distance of
    // raycast()'s hit within maxDistance, or kInfinity when it hits nothing; the same figures as
    // count rays, for less (the shapes within reach are gathered once). For short probe fans.
    void raycastDistances(const Vec3& origin, const Vec3* directions, int count, float maxDistance,
                          float* distances, LayerMask mask = kDefaultRaycastLayers,
                          QueryTriggers triggers = QueryTriggers::UseGlobal);
    // raycast() of count rays at once: found[i] and hits[i] are what raycast(origins[i], directions[i],
    // &hits[i], maxDistances[i], mask, triggers) gives (hits[i] untouched on a miss), for less when
    // the rays lie close together, as a car's sensor fan does: the moving bodies near them are
    // gathered once. Returns the number of rays that hit.
    int raycastEach(const Vec3* origins, const Vec3* directions, const float* maxDistances, int count,
                    RaycastHit* hits, bool* found, LayerMask mask = kDefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool linecast(const Vec3& start, const Vec3& end, RaycastHit* hit = nullptr,
                  LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit = nullptr,
                    float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::vector<RaycastHit> sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                          float maxDistance = kInfinity,
                                          LayerMask mask = kDefaultRaycastLayers,
                                          QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool capsuleCast(const Vec3& p1, const Vec3& p2, float radius, const Vec3& direction,
                     RaycastHit* hit = nullptr, float maxDistance = kInfinity,
                     LayerMask mask = kDefaultRaycastLayers,
                     QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius, LayerMask mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool checkSphere(const Vec3& center, float radius, LayerMask mask = kDefaultRaycastLayers,
                     QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::vector<Collider*> overlapBox(const Vec3& center, const Vec3& halfExtents,
                                      const Quat& rotation = Quat::identity(), LayerMask mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Measurement and comparison: answer rays, sphere sweeps and overlaps with Bullet's own queries.
    void setQueryBackend(QueryBackend b);
    QueryBackend queryBackend() const { return backend_; }
    // Brings colliders, bodies and the hierarchies up to date now. Steps do it themselves; queries
    // only read: they answer colliders made since the last step from where their objects are
    // (capsule casts and box overlaps, which Bullet answers, see them from the next step on).
    void synchronize();

    int bodyCount() const;
    int staticColliderCount() const;
    // Running counts, for benchmarks: physics steps, and how the moving-object query hierarchy
    // kept up (rebuilt, refitted whole after a step, refitted along one shape's way up).
    struct QueryStats {
        int64_t steps = 0;
        int64_t movingRebuilds = 0;
        int64_t movingRefits = 0;
        int64_t movingSingleRefits = 0;
        int movingShapes = 0;
        int64_t bodyRebuilds = 0;  // Bullet bodies made anew (parts joined, left or changed shape)
        // Queries asked (a ray fan counts its rays).
        int64_t rays = 0, sphereSweeps = 0, capsuleSweeps = 0, overlaps = 0;
    };
    QueryStats queryStats() const;

    detail::PhysicsImpl& impl() { return *impl_; }

private:
    World& world_;
    std::unique_ptr<detail::PhysicsImpl> impl_;
    QueryBackend backend_ = QueryBackend::Fast;
    QueryStats asked_;  // the query counts of queryStats()
};

}  // namespace eng

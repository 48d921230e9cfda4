// A city walker: a physics-driven figure without a navigation agent that walks or jogs in straight
// lines from one pavement waypoint to another, steers round obstacles with a fan of probe rays,
// notices when it is stuck, backs off, avoids the waypoint it failed to reach for a while and picks
// a reachable one, and idles a few seconds at each arrival. Pooled by CityWalkerSpawner.
#pragma once

#include <map>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Ref.h"
#include "game/pedestrians/PedWaypoints.h"
#include "game/pedestrians/WalkerSteering.h"

namespace eng {
class Animator;
class CapsuleCollider;
class RigidBody;
class SceneObject;
}  // namespace eng

namespace taxi {

class CityWalker : public eng::Behaviour {
public:
    eng::Ref<eng::Animator> animator;  // bool "Walk", trigger "Run"
    float walkSpeed = 1.3f;            // m/s
    float runSpeed = 3.2f;             // m/s
    float runChance = 0.15f;
    float minIdleTime = 2.0f, maxIdleTime = 6.0f;   // s
    float rotationSpeed = 8.0f;                     // turn rate factor per second
    float stoppingDistance = 0.3f;                  // horizontal, m
    float castDistance = 2.5f;                      // probe length, m
    float castRadius = 0.5f;                        // body radius without a capsule, m
    eng::LayerMask obstacleMask = eng::kAllLayers;  // "npc" removed on creation
    float minClearance = 0.95f;
    float opennessWeight = 0.7f;
    float stuckCheckInterval = 0.35f;      // s
    float stuckDistanceThreshold = 0.12f;  // m per check
    float stuckVelocityThreshold = 0.12f;  // m/s
    float stuckVelocityTime = 0.35f;       // s
    float repathCooldown = 0.4f;           // s
    float backupDuration = 0.45f;          // s
    float backupSpeed = 1.6f;              // m/s
    float failedWaypointCooldown = 6.0f;   // s
    WaypointList waypoints;
    float groundSnapCheckHeight = 5.0f;
    float groundSnapMaxDistance = 100.0f;
    eng::LayerMask groundSnapLayer = 0;  // empty: the layer "Ground"

    void Reactivate();
    eng::Routine WalkRoutine();
    eng::Routine UnstuckManeuver();
    void CollectWaypoints();
    eng::SceneObject* PickRandomWaypoint();
    eng::SceneObject* FindWaypointInClearDirection();
    void PruneFailedWaypoints();
    eng::Vec3 GetSteeredDirection(const eng::Vec3& desired) const;
    float MeasureClearance(const eng::Vec3& originHigh, const eng::Vec3& originLow,
                           const eng::Vec3& dir) const;
    void RegisterLowVelocity(float dt);
    void SnapToGroundBeforePhysics();
    static void SetLayerRecursively(eng::SceneObject* obj, std::string_view layerName);

    // --- read by the spawner, tests and the soak ---
    bool isMoving() const { return _isMoving; }
    bool alive() const { return _alive; }
    float currentSpeed() const { return _currentSpeed; }
    eng::Vec3 currentTarget() const { return _currentTargetPos; }
    eng::SceneObject* lastTarget() const { return _lastTarget.get(); }
    bool failedRecently(const eng::SceneObject* w) const;
    int failedCount() const { return static_cast<int>(_failedWaypoints.size()); }
    int arrivals() const { return arrivals_; }
    int stuckEpisodes() const { return stuckEpisodes_; }

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onDisable() override;

private:
    WalkerSteeringSettings steering() const;
    void setHorizontalVelocity(const eng::Vec3& v);
    void turnToward(const eng::Vec3& heading, float dt);
    void resetStuckTracking();
    bool failedWithinCooldown(const eng::SceneObject* w, float now) const;
    // The moving phase: true when stuck, false on arrival or when the walker stops living.
    eng::Routine movingPhase(bool& stuck);

    eng::Ref<eng::RigidBody> _rb;
    eng::Ref<eng::CapsuleCollider> _cap;
    bool _isMoving = false;
    bool _initialized = false;
    bool _alive = true;
    float _currentSpeed = 0.0f;
    eng::Vec3 _currentTargetPos{};
    eng::Vec3 _stuckCheckPos{};
    float _stuckTimer = 0.0f;
    eng::Ref<eng::SceneObject> _lastTarget;
    float _lowVelTimer = 0.0f;
    bool _stuckFlag = false;
    // Waypoint (by instance id, so the order is the creation order) -> game time of the failure.
    std::map<uint64_t, float> _failedWaypoints;
    // The unstuck manoeuvre, applied in the physics step while it runs.
    bool backingUp_ = false;
    eng::Vec3 backupDir_{};
    eng::Vec3 backupFacing_{};
    eng::Vec3 turnHeading_{};  // the heading of the last physics step, turned toward each frame
    int arrivals_ = 0;
    int stuckEpisodes_ = 0;
};

}  // namespace taxi

// A reactive pedestrian: a navigation agent that wanders between random pavement waypoints and
// pauses at each, steps off the carriageway when it finds itself on it, runs for a while when hurt
// or when it hears a shot, and dies from shots or a fast car, falling as a ragdoll that is removed
// 10 s later. Car contact is felt only while the player drives.
#pragma once

#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"
#include "game/pedestrians/PedWaypoints.h"
#include "game/player/ReactivePedestrianLink.h"

namespace eng {
class Animator;
class Collider;
class NavAgent;
class RigidBody;
class SceneObject;
}  // namespace eng

namespace taxi {

class PlayerMovement;

class Pedestrians : public ReactivePedestrianLink {
public:
    eng::Ref<eng::NavAgent> agent;
    eng::Ref<eng::Animator> animator;  // gets "speed" each frame
    WaypointList waypoints;            // filled at start-up when empty
    float idleDuration = 3.0f;         // s at each arrival; 0 while boosted
    float defaultSpeed = 0.0f;         // the agent's speed at start-up
    float boostedSpeed = 6.0f;         // m/s
    float boostedDuration = 10.0f;     // s
    int health = 3;
    eng::Ref<eng::SceneObject> ragdoll;  // root of the bodies released at death
    bool dead = false;
    eng::Ref<eng::RigidBody> rb;  // kinematic while alive
    eng::Ref<PlayerMovement> player;
    eng::Ref<eng::Collider> carHit;  // first collider of the own object: the car-contact volume
    eng::Ref<eng::SceneObject> bloodSplash;
    float hearingRange = 20.0f;  // m
    float navCheckTimer = 0.0f;
    static constexpr float NAV_CHECK_INTERVAL = 1.0f;

    // Shots: 10 for a head hit, 1 otherwise.
    void TakeDamage(int damage) override;
    void OnHeardShooting(const eng::Vec3& soundOrigin) override;
    // Runs at boostedSpeed without pauses for boostedDuration; a new boost replaces a running one.
    void BoostSpeed() override;
    bool IsDead() const override { return dead; }
    void TriggerRagdoll();
    static void SetLayerRecursively(eng::SceneObject* obj, std::string_view layerName);
    void CheckIfOnRoad();
    void MoveToNearestWalkableArea(int walkableArea);

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(eng::Collider& other) override;

private:
    eng::Routine RandomMovement();
    eng::Routine BoostRoutine();
    bool agentReady() const;  // present, enabled and on the mesh
    void playReaction();

    eng::RoutineHandle boost_;
};

}  // namespace taxi

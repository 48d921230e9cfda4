// PoliceCarAI: drives one police car with wheel physics. While the player is wanted it chases:
// A* routes over the police neighbour graph to the waypoint nearest the player, a look-ahead
// steering target along the route, straight at the player when close with a clear way, a catch-up
// boost when far behind, slower in busy traffic and before corners. At wanted level 0 it returns
// to the road and patrols the waypoint loop. It also keeps its sight of the player, the arrest
// zone timer, its release after an escape and its recovery when stuck (PoliceCarAIRecovery.cpp).
// Speeds km/h (body speed x 3.6), distances metres, angles degrees.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"
#include "game/common/PoliceChaseLink.h"
#include "game/player/TrafficDriverLink.h"
#include "game/police/PoliceCarAISettings.h"
#include "game/police/PoliceDriveRules.h"
#include "game/road/RoadGraph.h"

namespace eng {
class RigidBody;
class SceneObject;
class Wheel;
}  // namespace eng

namespace taxi {

class WaypointNetwork;

// What the debug overlay shows of one step.
struct PoliceDebugInfo {
    eng::Vec3 steerTarget;
    eng::Vec3 eye, mark;  // the last sight line
    bool sightClear = false;
    bool sightTested = false;
};

// A player who takes the car over switches the driver off as with traffic (TrafficDriverLink).
class PoliceCarAI : public TrafficDriverLink, public PoliceCarAISettings, public PoliceChaseLink {
public:
    enum class PoliceState { Patrol = 0, Chase = 1, ReturnToRoad = 2 };

    PoliceCarAI() = default;
    // Settings and references; a clone builds its own waypoint network when it starts.
    PoliceCarAI(const PoliceCarAI& o) = default;

    // --- designer references ---
    eng::Ref<eng::SceneObject> path;  // optional waypoint root
    eng::Ref<eng::SceneObject> player;
    eng::Ref<eng::Wheel> frontLeftWheel, frontRightWheel, rearLeftWheel, rearRightWheel;
    eng::Ref<eng::SceneObject> frontLeftWheelTransform, frontRightWheelTransform, rearLeftWheelTransform,
        rearRightWheelTransform;
    bool flipFrontLeft = false, flipFrontRight = false, flipRearLeft = false, flipRearRight = false;
    GraphSettings graphSettings;

    // --- run-time state ---
    eng::Ref<eng::RigidBody> rb;
    PoliceState state = PoliceState::Patrol;
    int patrolNode = 0;
    int playerGoalNode = -1;
    std::vector<int> chaseRoute;
    int chaseRouteCursor = 0;
    float repathTimer = 0.0f;
    float chaseCatchUpBoost = 1.0f;
    bool obstacleDetected = false;
    float obstacleDistance = std::numeric_limits<float>::infinity();
    bool isObstacleMoving = false;
    float obstacleRelativeSpeed = 0.0f;
    eng::Ref<eng::RigidBody> obstacleBody;
    int obstacleCongestion = 0;
    float routeMaxCornerAngle = 0.0f;
    float routeDistanceToCorner = std::numeric_limits<float>::infinity();
    float routeTotalCurvature = 0.0f;
    float currentSpeedLimit = 0.0f;
    float currentBrakeTorque = 0.0f, targetBrakeTorque = 0.0f;
    float currentMotorTorque = 0.0f, targetMotorTorque = 0.0f;
    float currentSteerAngle = 0.0f;
    std::string debugState = "Init";

    // sight, release and arrest
    float seenMemoryTimer = 0.0f;
    bool releasedFromWanted = false;
    float releasedTimer = 0.0f;
    float arrestTimer = 0.0f;
    // recovery
    float stuckTimer = 0.0f;
    float posCheckTimer = 0.0f;
    eng::Vec3 lastPosition;
    bool isRecovering = false;
    float recoveryTimer = 0.0f;
    float recoveryWindowTimer = 0.0f;
    int recoveryAttempts = 0;
    eng::Vec3 recoveryStartPosition;
    float recoveryNodeRefreshTimer = 0.0f;
    float recoverySteerSign = 1.0f;
    int recoveryTargetNode = -1;
    std::vector<int> recoveryDebugCandidates;

    // --- operations ---
    PoliceState GetState() const { return state; }
    bool IsChasing() const override { return state == PoliceState::Chase; }
    void ForceRepath() { repathTimer = 0.0f; }
    void SetPlayer(eng::SceneObject* target);
    void ReleaseFromWanted();
    void CancelReleaseFromWanted();
    bool IsReleasedFromWanted() const { return releasedFromWanted; }
    float GetReleasedTime() const { return releasedTimer; }
    bool CanSeePlayer() const;
    bool IsPlayerInsideArrestZone() const;
    float GetArrestTimer() const { return arrestTimer; }
    void StartRecovery(bool forceOppositeSide);
    void HardReset();
    // The waypoint the car would reset to for preferred waypoint p: p when the player cannot see
    // it, else the nearest hidden one within reach, else -1.
    int FindHiddenNode(int preferred) const;
    bool IsNodeVisibleToPlayer(int node) const;
    bool SeesPlayerDirectly() const;

    // The car's own waypoint network (null before the first frame or when it switched off).
    WaypointNetwork* nodes() const { return nodes_.get(); }
    // Counts kept for soak runs and the overlay (not part of the driving).
    int recoveryCount() const { return recoveries_; }
    int hardResetCount() const { return hardResets_; }
    int replanCount() const { return replans_; }
    const PoliceDebugInfo& debugInfo() const { return debug_; }
    static inline bool recordDebug = false;

    // TrafficDriverLink: no figure at the wheel to throw out.
    eng::SceneObject* TrafficDriverFigure() const override { return nullptr; }
    bool TrafficWheelsBraking(float threshold) const override;

    void onFirstFrame() override;
    void onPhysicsStep() override;
    void onFrame() override;

private:
    struct NetworkSlot {
        std::unique_ptr<WaypointNetwork> p;
        NetworkSlot();
        NetworkSlot(const NetworkSlot&);
        NetworkSlot& operator=(const NetworkSlot&);
        ~NetworkSlot();
        WaypointNetwork* get() const { return p.get(); }
    };

    float speedKmh() const;
    bool hasWantedLevel() const;
    bool belongsToThisCar(const eng::SceneObject* o) const;
    // The player's object, or the car the player sits in.
    bool belongsToPlayer(const eng::SceneObject* o) const;
    bool chasingWithPlayer() const { return state == PoliceState::Chase && player.get(); }
    float horizontalDistanceToPlayer() const;

    void updateState();
    void patrolStep(bool returning);
    void chaseStep(float v);
    void updateRoute();
    void advanceRouteCursor();
    bool isClearWayToPlayer() const;
    void senseObstacles(float v);
    float sideClearance(float angle, float length = 6.0f) const;
    void steerToward(const eng::Vec3& target, bool aggressive, float v);
    void setSteer(float angle);
    void applyControls(float dt);
    eng::Vec3 chaseSteerTarget(float v) const;
    void setPedals(const police::Pedals& p);

    // PoliceCarAIRecovery.cpp
    void updateSightAndTimers(float dt);
    void updateArrestTimer(float dt);
    void updateRecoveryTimers(float dt);
    void checkStuck(float dt);
    void recoveryStep(float dt);
    void endRecoverySuccess();
    void selectRecoveryNode(bool force, float dt);
    bool isNodeViable(int j) const;
    bool sweepBlocked(const eng::Vec3& from, const eng::Vec3& dir, float length, float radius) const;
    float rearClearance() const;
    void markBad(int j, float factor);
    bool isBad(int j) const;

    NetworkSlot nodes_;
    int recoveries_ = 0;
    int hardResets_ = 0;
    int replans_ = 0;
    mutable PoliceDebugInfo debug_;  // filled by const queries too
};

}  // namespace taxi

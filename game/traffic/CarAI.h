// CarAI: drives one traffic car round the road waypoint loop with wheel physics. It looks a few
// waypoints ahead to slow for corners, senses obstacles with a fan of 7 rays, follows slower
// traffic at a speed-dependent gap, brakes hard for close obstacles and for the player on foot in
// front, smooths torques and steering, and when it has stood still for 4 s overtakes on the freer
// side or teleports to the next free waypoint ahead; in the player's sight, where it may not
// teleport, it backs away from a wall a few metres. A detour that went nowhere is not tried twice
// running.
// Speeds km/h (body speed x 3.6), distances metres, angles degrees.
#pragma once

#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"
#include "game/player/TrafficDriverLink.h"
#include "game/traffic/CarAIRules.h"
#include "game/traffic/CarAISettings.h"

namespace eng {
class RigidBody;
class SceneObject;
class Wheel;
}  // namespace eng

namespace taxi {

class WaypointNetwork;

// What the debug overlay shows of one step: the rays, the steering target and the look-ahead.
struct CarAIDebugInfo {
    struct Ray {
        eng::Vec3 from, to;
        bool hit = false;
    };
    Ray rays[7];
    eng::Vec3 steerTarget;
    std::vector<eng::Vec3> lookAhead;
};

class CarAI : public TrafficDriverLink, public CarAISettings {
public:
    CarAI() = default;
    // Settings and references; a clone builds its own waypoint loop when it starts.
    CarAI(const CarAI& o) = default;

    // --- designer references ---
    eng::Ref<eng::SceneObject> path;  // optional waypoint root
    eng::Ref<eng::Wheel> frontLeftWheel, frontRightWheel, rearLeftWheel, rearRightWheel;
    eng::Ref<eng::SceneObject> frontLeftWheelTransform, frontRightWheelTransform, rearLeftWheelTransform,
        rearRightWheelTransform;
    bool flipFrontLeft = false, flipFrontRight = false, flipRearLeft = false, flipRearRight = false;
    std::vector<eng::Ref<eng::SceneObject>> ped;  // driver model templates

    // --- run-time state ---
    eng::Ref<eng::SceneObject> player;
    float distanceToPlayer = 0.0f;
    eng::Ref<eng::SceneObject> driver;
    eng::Ref<eng::SceneObject> drivingPos;
    eng::Ref<eng::RigidBody> rb;
    int currentNode = 0;
    bool isBraking = false;
    bool obstacleDetected = false;
    float obstacleDistance = std::numeric_limits<float>::infinity();
    bool isObstacleMoving = false;
    eng::Ref<eng::RigidBody> obstacleBody;
    float obstacleRelativeSpeed = 0.0f;
    float maxCornerAngle = 0.0f;
    float distanceToMaxCorner = 0.0f;
    float totalPathCurvature = 0.0f;
    float currentBrakeTorque = 0.0f;
    float targetBrakeTorque = 0.0f;
    float currentMotorTorque = 0.0f;
    float targetMotorTorque = 0.0f;
    float currentSteerAngle = 0.0f;
    std::string currentState = "Init";
    float currentSpeedLimit = 0.0f;
    // unsticking
    float stuckTimer = 0.0f;
    eng::Vec3 lastPosition;
    float posCheckTimer = 0.0f;
    bool _overtaking = false;
    eng::Vec3 _overtakeTarget;
    float _overtakeEndTime = 0.0f;
    eng::Vec3 _overtakeStart;
    bool _overtakeStalled = false;  // the last detour went nowhere
    bool _backingOff = false;
    eng::Vec3 _backOffStart;
    float _backOffEndTime = 0.0f;

    // The waypoint loop, built at the first frame (null before, or when the driver switched off).
    WaypointNetwork* nodes() const { return nodes_.get(); }

    // --- unsticking operations ---
    bool TryOvertake();
    bool IsPlayerWatching() const;
    void TeleportToNextNode();
    int FindSafeTeleportNode() const;
    bool IsPositionOccupiedByCar(const eng::Vec3& q) const;
    float GetSideClearance(float direction) const;
    // Free room behind the car, from its position (the least of three rays fanned backwards).
    float GetRearClearance() const;
    bool TryBackOff();

    // Counts kept for soak runs and the overlay (not part of the driving).
    int teleportCount() const { return teleports_; }
    int overtakeCount() const { return overtakes_; }
    int backOffCount() const { return backOffs_; }
    const CarAIDebugInfo& debugInfo() const { return debug_; }
    // Record rays and targets for the overlay (off by default: it costs a little every step).
    static inline bool recordDebug = false;

    // TrafficDriverLink
    eng::SceneObject* TrafficDriverFigure() const override { return driver.get(); }
    bool TrafficWheelsBraking(float threshold) const override;

    void onFirstFrame() override;
    void onPhysicsStep() override;
    void onFrame() override;

private:
    // A waypoint network is per car and never copied into a clone.
    struct NetworkSlot {
        std::unique_ptr<WaypointNetwork> p;
        NetworkSlot();
        NetworkSlot(const NetworkSlot&);
        NetworkSlot& operator=(const NetworkSlot&);
        ~NetworkSlot();
        WaypointNetwork* get() const { return p.get(); }
    };

    float speedKmh() const;
    void findMissingWheels();
    void prepareDriver();
    void CheckStuck(float dt);
    void HandleOvertake(float v);
    void HandleBackOff(float v);
    // Distance to the first hit along dir within length, unless it is this car; length otherwise.
    float clearanceAlong(const eng::Vec3& dir, float length) const;
    // The car's position and forward direction are handed in, read once a step. Returns the
    // position of the waypoint being driven to.
    eng::Vec3 advanceWaypoint(const eng::Vec3& p, const eng::Vec3& fwd);
    void senseObstacles(float v, const eng::Vec3& p, const eng::Vec3& fwd);
    void analysePath(std::span<const eng::Vec3> ahead);
    void steer(float v, float dt, std::span<const eng::Vec3> ahead, const eng::Vec3& p, const eng::Quat& rot);
    void applyControls(float dt);
    void setSteer(float angle);
    void setStatus(const char* fixed);
    void setStatusFormatted(int kind, float a, float b);
    bool belongsToThisCar(const eng::SceneObject* o) const;
    bool PlayerAhead(const eng::Vec3& p, const eng::Vec3& fwd) const;
    // The car, then the waypoints currentNode .. currentNode + count (current: the first's position).
    int gatherAhead(int count, const eng::Vec3& p, const eng::Vec3& current, eng::Vec3* out) const;

    NetworkSlot nodes_;
    carai::BendMemo bends_;
    int teleports_ = 0;
    int overtakes_ = 0;
    int backOffs_ = 0;
    int statusKind_ = -1;
    long statusA_ = 0, statusB_ = 0;
    CarAIDebugInfo debug_;
};

}  // namespace taxi

// The traffic driver's decisions as pure functions: corner limit, driving modes, following,
// player avoidance, steering, control smoothing, the stuck clock, overtaking side and the teleport
// waypoint choice. CarAI gathers the inputs from the scene and applies the results; tests drive
// these directly with the numbers of the driving rules. v is always km/h.
#pragma once

#include <algorithm>
#include <span>
#include <string>

#include "engine/core/Math.h"
#include "game/traffic/CarAISettings.h"

namespace taxi::carai {

// --- path analysis and corner limit ---

struct PathAnalysis {
    float maxCornerAngle = 0.0f;
    float distanceToMaxCorner = 0.0f;
    float totalPathCurvature = 0.0f;
};

// A bend on the way prev -> cur -> next: its angle in degrees, or none when two of the points lie
// on top of each other (they say nothing about the bend).
struct Bend {
    float angle = 0.0f;
    bool defined = false;
};
Bend BendAt(const eng::Vec3& prev, const eng::Vec3& cur, const eng::Vec3& next);

// The bends at the last waypoints ahead, kept with the very points they were worked out from: the
// waypoints stay where they are from one step to the next, so most bends are known already (a
// waypoint that moved makes a new bend).
class BendMemo {
public:
    Bend at(int node, const eng::Vec3& prev, const eng::Vec3& cur, const eng::Vec3& next);

private:
    struct Entry {
        eng::Vec3 pts[3];
        Bend bend;
        bool filled = false;
    };
    Entry entries_[8];
};

// pts = [car position, node(c), node(c+1), ..., node(c+iterations)]; iterations =
// min(lookAheadNodes, count - 1). Fills maxCornerAngle, totalPathCurvature and distanceToMaxCorner
// (reset to 0 first; the caller keeps the old distance when it skips the analysis). With a memo,
// the bends at the waypoints (all but the first, which starts at the car) come from it; firstNode
// is c.
PathAnalysis AnalysePath(std::span<const eng::Vec3> pts, int iterations, int firstNode = 0,
                         BendMemo* memo = nullptr);

// Corner speed limit L: maxSpeed below the threshold, else the sharpness/winding limit faded in
// with the distance to the sharpest corner.
float CornerSpeedLimit(const CarAISettings& s, float maxCornerAngle, float totalPathCurvature,
                       float distanceToMaxCorner);
// Whether the limit actually comes from a corner (so currentSpeedLimit is updated).
inline bool HasCornerLimit(const CarAISettings& s, float maxCornerAngle) {
    return !(maxCornerAngle < s.cornerAngleThreshold);
}
bool ShouldBrakeForCorner(const CarAISettings& s, float maxCornerAngle, float distanceToMaxCorner, float v,
                          float L);

// --- driving modes: they change the wanted controls, which keep their values otherwise ---

struct DriveTargets {
    float targetMotorTorque = 0.0f;
    float targetBrakeTorque = 0.0f;
    bool isBraking = false;
};

// Normal driving (corner braking or speed keeping). cornerBrake as from ShouldBrakeForCorner.
void NormalDrive(const CarAISettings& s, float v, float L, bool cornerBrake, float distanceToMaxCorner,
                 DriveTargets& t);
void EmergencyBrake(const CarAISettings& s, DriveTargets& t);
// Following an obstacle at obstacleDistance. movingWithBody: a moving obstacle that has a rigid
// body; relativeSpeed: closing speed in km/h (positive when this car is faster).
void Follow(const CarAISettings& s, float v, float L, float obstacleDistance, bool movingWithBody,
            float relativeSpeed, DriveTargets& t);
// The speed-dependent gap at which following starts to brake: safeFollowDistance + 0.15 v.
inline float FollowGap(const CarAISettings& s, float v) { return s.safeFollowDistance + 0.15f * v; }

// --- sensing and people ---

// Length of the obstacle ray turned offsetDeg from the nose.
float RayLength(const CarAISettings& s, float offsetDeg, float v);
// The 7 ray offsets, in casting order.
inline constexpr float kRayOffsets[7] = {0.0f, 8.0f, -8.0f, 18.0f, -18.0f, 30.0f, -30.0f};

// Player on foot close in front: within 1.5 x emergencyBrakeDistance and less than 60 degrees off
// the nose (an undefined angle counts as in front).
bool PlayerAvoid(const CarAISettings& s, bool hasPlayer, float distanceToPlayer, const eng::Vec3& carForward,
                 const eng::Vec3& toPlayer);
// The player could see a teleport: nearer than 50, or nearer than 80 and the car less than 120
// degrees off the player's facing (only the distance counts when that angle is undefined).
bool IsPlayerWatching(bool hasPlayer, float distanceToPlayer, const eng::Vec3& playerForward,
                      const eng::Vec3& playerToCar);

// --- status text ---

// v in the "F0" format (whole, halves away from zero, never "-0"), as eng::format writes it, without
// its parser: a driver's status text is rebuilt whenever its shown limit changes.
std::string WholeNumberText(float v);

// --- waypoint progress ---

// n: current waypoint, prev: the one before it, p/forward: the car.
bool WaypointPassed(const CarAISettings& s, const eng::Vec3& n, const eng::Vec3& prev, const eng::Vec3& p,
                    const eng::Vec3& forward);
// Distance from p to the nearest point of segment a-b.
float DistanceToSegment(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b);
// Beyond this distance from the current segment the car looks for the best waypoint ahead again.
inline constexpr float kOffRouteDistance = 30.0f;

// --- steering ---

float SteerLookAhead(const CarAISettings& s, float v, float maxCornerAngle);
// pts = [car position, node(c), node(c+1), ..., node(c+lookAheadNodes)]: the point lookAhead
// metres along the road (the current node when it is farther than that).
eng::Vec3 SteerTarget(std::span<const eng::Vec3> pts, float lookAhead);
// atan2(x, max(z, 0.5)) of a target in the car's frame, in degrees.
float WantedSteerAngle(const eng::Vec3& localTarget);
float SteerLimit(const CarAISettings& s, float v);
float SmoothSteer(const CarAISettings& s, float currentSteer, float wanted, float v, float dt);

// --- control smoothing ---

struct AppliedControls {
    float currentMotorTorque = 0.0f;
    float currentBrakeTorque = 0.0f;
};
void SmoothControls(const CarAISettings& s, float dt, const DriveTargets& t, AppliedControls& c);

// --- unsticking ---

struct StuckClock {
    float stuckTimer = 0.0f;
    float posCheckTimer = 0.0f;
    eng::Vec3 lastPosition;
};
// One physics step of the stuck check; true when the car has stood for 4 s and is not overtaking:
// the caller then tries to overtake or teleport and sets stuckTimer to 0.
bool StuckStep(StuckClock& c, float dt, const eng::Vec3& position, float bodySpeedMs, bool overtaking);
inline constexpr float kStuckCheckInterval = 0.5f;
inline constexpr float kStuckTime = 4.0f;

// Overtaking needs a sensed obstacle at no more than 0.8 x safeFollowDistance and 4 m free on at
// least one side.
bool CanOvertake(const CarAISettings& s, bool obstacleDetected, float obstacleDistance, float leftClearance,
                 float rightClearance);
// -1 (left) when the left has strictly more room, else +1 (right).
inline int OvertakeSide(float leftClearance, float rightClearance) {
    return leftClearance > rightClearance ? -1 : 1;
}
// Standing during a manoeuvre: slower than 0.5 km/h with more than 2 s of stuck time.
inline bool StalledInManoeuvre(float v, float stuckTimer) { return v < 0.5f && stuckTimer > 2.0f; }
// The detour ends after its time, near its point, or when the car stalls during it.
bool OvertakeFinished(float now, float endTime, float distanceToTarget, float v, float stuckTimer);
inline constexpr float kOvertakeTime = 2.5f;
inline constexpr float kSideRayLength = 10.0f;

// The waypoint to drive to after a detour: the best one ahead, unless that lies beyond the off-route
// distance. A detour is short, so the loop is still near; when none of it lies near in front (the
// car ended up turned away from it, in a junction) the best one ahead is one across the blocks, and
// the car goes back to the waypoint it was driving to instead.
inline int NodeAfterDetour(int bestAhead, float bestAheadDistance, int previousNode, bool previousExists) {
    return bestAheadDistance > kOffRouteDistance && previousExists ? previousNode : bestAhead;
}

// A detour that left the car less than this far from where it began went nowhere (the car in front
// was too close to steer round, or a wall stood in the way): the same detour would fail again, so
// the next time the car is stuck it goes on to the teleport or the back-off.
inline constexpr float kStalledDetourDistance = 3.0f;
inline bool OvertakeStalled(float movedDuringDetour) { return movedDuringDetour < kStalledDetourDistance; }

// Backing off, when the car can neither overtake nor be teleported in the player's sight: it
// reverses a few metres with the wheels turned against its route, so the nose swings toward it and
// the next try (or simply driving on) starts from a better place. Without it a car that stopped in
// a turn facing a building stood there for as long as the player stayed near. Rear clearance is
// measured from the car's position, as the sensor rays are.
inline constexpr float kBackOffTime = 2.0f;
inline constexpr float kBackOffDistance = 3.0f;
inline constexpr float kBackOffSpeed = 8.0f;      // km/h, the most it reverses at
inline constexpr float kBackOffRearReach = 6.0f;  // free behind it to start
inline constexpr float kBackOffRearStop = 4.0f;   // it stops when something is nearer
inline constexpr float kBackOffRayTurn = 20.0f;   // the two outer rear rays, either side
// Only away from something that stays put (a wall, a building, nothing sensed at all): a car or the
// player in front may yet move on, and a car reversing at them only gets in their way.
inline bool MayBackOff(bool facingMovingObstacle, float rearClearance) {
    return !facingMovingObstacle && !(rearClearance < kBackOffRearReach);
}
// The back-off ends after its time, once it has gone its distance, when something comes near
// behind, or when the car stalls during it (the same stall rule as a detour).
bool BackOffFinished(float now, float endTime, float moved, float rearClearance, float v, float stuckTimer);
// Reversing turns the nose the other way: the wheels go opposite to the forward steer that would
// head for the route.
inline float BackOffSteer(const CarAISettings& s, float wantedForwardAngle) {
    return -std::clamp(wantedForwardAngle, -s.maxSteerAngle, s.maxSteerAngle);
}
// Reverse torque on the rear wheels: half the drive, none above the back-off speed.
inline float BackOffMotor(const CarAISettings& s, float v) {
    return v < kBackOffSpeed ? -0.5f * s.acceleration : 0.0f;
}

// The waypoint to teleport to: the first free existing one from current + 2 on, all the way round;
// when all are occupied the last existing one examined; without any, WrapIndex(current + 2).
template <class Exists, class Occupied>
int FindSafeTeleportNode(int count, int currentNode, Exists&& exists, Occupied&& occupied) {
    auto wrap = [count](int i) {
        if (count <= 0) return 0;
        int r = i % count;
        return r < 0 ? r + count : r;
    };
    int last = -1;
    for (int i = 0; i < count; ++i) {
        int j = wrap(currentNode + 2 + i);
        if (!exists(j)) continue;
        if (!occupied(j)) return j;
        last = j;
    }
    return last >= 0 ? last : wrap(currentNode + 2);
}

}  // namespace taxi::carai

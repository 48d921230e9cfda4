// The police driver's decisions as pure functions: the shape of the way ahead and the speed limit
// it gives, the catch-up boost, throttle and brake, steering and control smoothing, waypoint
// progress and the recovery steer. PoliceCarAI gathers the inputs from the scene and applies the
// results. v is always km/h.
#pragma once

#include <limits>
#include <span>

#include "engine/core/Math.h"
#include "game/police/PoliceCarAISettings.h"

namespace taxi::police {

// --- way ahead ---

struct WayShape {
    float maxCornerAngle = 0.0f;
    float distanceToCorner = std::numeric_limits<float>::infinity();
    float totalCurvature = 0.0f;
};
// pts = [car position, p1, ..., pm]: the sharpest bend, the distance along the points to it and
// the sum of all bends. Fewer than 3 points: no bend.
WayShape AnalyseWay(std::span<const eng::Vec3> pts);

// Speed limit for a top speed on the analysed way; aggressive in a chase.
float SpeedLimit(const PoliceCarAISettings& s, const WayShape& w, float top, bool aggressive);

// Chase speed and torque factor from the horizontal distance to the player: 1 up to 35 m, 1.35
// from 130 m on.
float CatchUpBoost(float distance);
// Chase top speed: boosted, and down to 0.55x when four or more obstacle rays hit.
float ChaseTopSpeed(const PoliceCarAISettings& s, float boost, int congestion);

// --- throttle and brake ---

struct Obstacle {
    bool detected = false;
    float distance = std::numeric_limits<float>::infinity();
    bool moving = false;
    float relativeSpeed = 0.0f;  // km/h, positive when closing in
};
struct Pedals {
    float motor = 0.0f;
    float brake = 0.0f;
    bool shedSpeed = false;  // emergency: the body also loses part of its speed directly
};
Pedals ThrottleAndBrake(const PoliceCarAISettings& s, float v, float L, bool aggressive, float boost,
                        const Obstacle& o, float distanceToCorner);

// --- steering ---

// Look-ahead distance of the steering target at speed v, shortened before sharp corners; the top
// speed sets where the longest reach (maxFactor x lookAheadDistance) is met.
float LookAhead(const PoliceCarAISettings& s, float v, float top, float maxFactor, float maxCornerAngle);
// The point `look` metres along pts[1..] measured from the car at pts[0] (pts[1] itself when it is
// farther); the last point when the walk runs out.
eng::Vec3 WalkAlong(std::span<const eng::Vec3> pts, float look);
// atan2(x, max(z, 0.5)) in degrees, of a target in the car's frame.
float WantedAngle(const eng::Vec3& local);
// Evasion of a close obstacle: toward the freer side, more the nearer it is. Unchanged when the
// obstacle is beyond 0.65 x detectionDistance.
float Evade(const PoliceCarAISettings& s, float wanted, float obstacleDistance, float leftClear,
            float rightClear);
// The wanted angle clamped to the speed-dependent limit and the smoothed steer angle.
float SmoothSteer(const PoliceCarAISettings& s, float current, float wanted, float v, bool aggressive,
                  float dt);

// --- control smoothing ---

struct Controls {
    float motor = 0.0f;
    float brake = 0.0f;
};
// One step toward the targets; the motor is cut while the brake is above 0.28 x brakeForce.
Controls SmoothControls(const PoliceCarAISettings& s, Controls current, const Pedals& target, float dt);

// --- progress and recovery ---

// Waypoint n reached from q: near, near and far off the nose, or already behind the car.
bool WaypointPassed(const PoliceCarAISettings& s, const eng::Vec3& n, const eng::Vec3& q,
                    const eng::Vec3& car, const eng::Vec3& forward);
// Steer while backing toward a recovery waypoint at `local` (car frame); without one, the side.
float RecoverySteer(const PoliceCarAISettings& s, bool hasTarget, const eng::Vec3& local, float steerSign);

}  // namespace taxi::police

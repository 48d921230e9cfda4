// The police driving rules.
#include "game/police/PoliceDriveRules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/PortableMath.h"

namespace taxi::police {

using eng::Vec3;

namespace {

// The zero vector stands for "no direction" and spares the division by a length near zero.
Vec3 unitOrZero(const Vec3& d) {
    float l = d.length();
    return l < 1e-5f ? Vec3{} : d * (1.0f / l);
}

}  // namespace

WayShape AnalyseWay(std::span<const Vec3> pts) {
    WayShape w;
    const size_t n = pts.size();
    if (n <= 2) return w;
    float s = Vec3::distance(pts[0], pts[1]);
    for (size_t k = 1; k + 1 < n; ++k) {
        Vec3 d1 = unitOrZero(pts[k] - pts[k - 1]);
        Vec3 d2 = unitOrZero(pts[k + 1] - pts[k]);
        if (d1.sqrLength() < 0.001f || d2.sqrLength() < 0.001f) continue;
        float c = eng::angleBetween(d1, d2);
        w.totalCurvature += c;
        // Strictly greater, so of two equal bends the nearer one is kept. For (0,0,0), (0,0,10),
        // (10,0,10), (10,0,30) both bends are 90 degrees: the sharpest is 90, its distance 10 and
        // the total 180.
        if (c > w.maxCornerAngle) {
            w.maxCornerAngle = c;
            w.distanceToCorner = s;
        }
        s += Vec3::distance(pts[k], pts[k + 1]);
    }
    return w;
}

float SpeedLimit(const PoliceCarAISettings& s, const WayShape& w, float top, bool aggressive) {
    // Only the sharpest bend is tested here, so a long run of gentle bends does not slow the car,
    // however large their sum.
    if (w.maxCornerAngle < s.cornerAngleThreshold) return top;
    // The worse of two measures, each from 0 to 1: the single sharpest bend and, weighted less,
    // the sum of bends. With a threshold of 20, one bend of 70 degrees gives 0.5 against about
    // 0.2, so severity is 0.5; a top speed of 100 and a slowest of 20 then make a corner speed of
    // 60.
    float severity = std::max(eng::invlerp(s.cornerAngleThreshold, 120.0f, w.maxCornerAngle),
                              0.65f * eng::invlerp(s.cornerAngleThreshold, 180.0f, w.totalCurvature));
    if (aggressive) severity *= 0.9f;
    float slowest = aggressive ? std::max(s.minimumCornerSpeed, 0.3f * top) : s.minimumCornerSpeed;
    // The braking zone grows in proportion to top speeds above 70 km/h and never falls below
    // cornerBrakeDistance.
    float reach = std::max(1.0f, top / 70.0f) * s.cornerBrakeDistance;
    if (aggressive) reach *= 1.5f;
    float corner = eng::lerp(top, slowest, severity);
    if (w.distanceToCorner <= reach) return corner;
    // Between 1.6 times the reach and the reach itself the limit slides from top to corner speed,
    // so it does not jump as the bend comes near. At 1.3 times the reach it is halfway.
    return eng::lerp(top, corner, eng::invlerp(1.6f * reach, reach, w.distanceToCorner));
}

// Halfway, at 82.5 m, the factor is 1.175.
float CatchUpBoost(float distance) { return eng::lerp(1.0f, 1.35f, eng::invlerp(35.0f, 130.0f, distance)); }

float ChaseTopSpeed(const PoliceCarAISettings& s, float boost, int congestion) {
    // Each ray that hits takes a quarter of the way to 0.55: two hits give 0.775.
    return s.chaseMaxSpeed * boost *
           eng::lerp(1.0f, 0.55f, eng::clamp01(0.25f * static_cast<float>(congestion)));
}

// The cases are tried in order of urgency and the first that fits returns: emergency stop,
// following an obstacle, slowing to the limit, then plain driving. Pedals that a case does not set
// stay at zero.
Pedals ThrottleAndBrake(const PoliceCarAISettings& s, float v, float L, bool aggressive, float boost,
                        const Obstacle& o, float distanceToCorner) {
    const float a = aggressive ? s.chaseAcceleration * boost : s.acceleration;
    const float f = aggressive ? 0.7f * s.safeFollowDistance : s.safeFollowDistance;
    Pedals p;
    if (o.detected) {
        if (o.distance < s.emergencyBrakeDistance) {
            p.brake = s.brakeForce;
            p.shedSpeed = v > 2.0f;
            return p;
        }
        if (o.distance < f) {
            // 0 at the follow distance, rising to 1 at the emergency distance.
            float k = eng::invlerp(f, s.emergencyBrakeDistance, o.distance);
            if (aggressive) {
                // A negative relative speed means that the obstacle is pulling away, so the driver
                // keeps the power on instead of braking.
                if (o.moving && o.relativeSpeed < -2.0f) {
                    p.motor = 0.9f * a;
                } else {
                    p.motor = 0.75f * a * (1.0f - k);
                    p.brake = 0.18f * k * s.brakeForce;
                }
            } else if (o.moving && o.relativeSpeed > 2.0f) {
                // The added 0.25 makes the brake bite as soon as the follow distance is crossed;
                // it is full from k = 0.75 on.
                p.brake = eng::clamp01(k + 0.25f) * s.brakeForce;
            } else if (o.moving && o.relativeSpeed < -2.0f) {
                p.motor = 0.45f * a;
            } else {
                p.motor = 0.3f * a * (1.0f - k);
                p.brake = 0.45f * k * s.brakeForce;
            }
            return p;
        }
    }
    // The 3 km/h margin keeps the brake from chattering around the limit.
    if (v > L + 3.0f) {
        float closeness = eng::invlerp(1.6f * s.cornerBrakeDistance, 2.0f, distanceToCorner);
        // Scales with the relative excess speed and the nearness of the corner, but nearness
        // counts for at least 0.4 so that an excess is also shed far from any bend. At 80 with a
        // limit of 50 and a distant corner: 0.6 x 0.4 = 0.24 of brakeForce.
        p.brake = s.brakeForce * eng::clamp01((v - L) / std::max(L, 1.0f) * std::max(closeness, 0.4f));
        return p;
    }
    // The unused share of the limit: 1 at a standstill, 0 at the limit. Torque fades with it, then
    // drops to a small holding value just below the limit.
    const float fill = 1.0f - eng::clamp01(v / std::max(L, 1.0f));
    if (aggressive)
        p.motor = v >= L - 5.0f ? 0.25f * a : a * eng::lerp(0.65f, 1.0f, fill);
    else
        p.motor = v >= L - 3.0f ? 0.15f * a : a * eng::lerp(0.35f, 1.0f, fill);
    return p;
}

float LookAhead(const PoliceCarAISettings& s, float v, float top, float maxFactor, float maxCornerAngle) {
    float look =
        eng::lerp(0.6f * s.lookAheadDistance, maxFactor * s.lookAheadDistance, eng::invlerp(5.0f, top, v));
    if (maxCornerAngle > s.cornerAngleThreshold)
        look *= eng::lerp(1.0f, 0.45f, eng::invlerp(s.cornerAngleThreshold, 90.0f, maxCornerAngle));
    return look;
}

Vec3 WalkAlong(std::span<const Vec3> pts, float look) {
    if (pts.size() < 2) return pts.empty() ? Vec3{} : pts[0];
    float e = Vec3::distance(pts[0], pts[1]);
    // The target is never nearer than the next point, even if the look-ahead is shorter.
    if (look <= e) return pts[1];
    float r = look - e;
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        float l = Vec3::distance(pts[i], pts[i + 1]);
        // Segments of almost no length are passed over, which avoids dividing by zero. For points
        // at z = 0, 10 and 20 and a look of 15, 5 remain after the first segment and the result is
        // z = 15.
        if (l > 0.01f && r <= l) return Vec3::lerp(pts[i], pts[i + 1], r / l);
        r -= l;
    }
    return pts.back();
}

float WantedAngle(const Vec3& local) {
    // The floor on z keeps the angle within 90 degrees either way, also for a target beside or
    // behind the car: x = 2, z = -10 gives about 76 degrees.
    return eng::portable::atan2(local.x, std::max(local.z, 0.5f)) * eng::kRad2Deg;
}

float Evade(const PoliceCarAISettings& s, float wanted, float obstacleDistance, float leftClear,
            float rightClear) {
    if (obstacleDistance >= 0.65f * s.detectionDistance) return wanted;
    // Positive angles steer right, as in WantedAngle. Equal clearance goes left.
    float side = leftClear < rightClear ? s.maxSteerAngle : -s.maxSteerAngle;
    return eng::lerp(
        wanted, side,
        0.8f * eng::invlerp(0.65f * s.detectionDistance, s.emergencyBrakeDistance, obstacleDistance));
}

float SmoothSteer(const PoliceCarAISettings& s, float current, float wanted, float v, bool aggressive,
                  float dt) {
    const float R = aggressive ? s.chaseMaxSpeed : s.maxSpeed;
    float limit =
        eng::lerp(s.maxSteerAngle, (aggressive ? 0.6f : 0.45f) * s.maxSteerAngle, eng::invlerp(20.0f, R, v));
    wanted = eng::clamp(wanted, -limit, limit);
    float rate = eng::lerp(aggressive ? 7.0f : 5.0f, 2.4f, eng::invlerp(10.0f, R, v));
    // Closes a share of the gap each step, 0.1 for a rate of 5 and dt of 0.02. The clamp stops a
    // long frame from overshooting.
    return eng::lerp(current, wanted, eng::clamp01(dt * rate));
}

Controls SmoothControls(const PoliceCarAISettings& s, Controls c, const Pedals& t, float dt) {
    c.brake = eng::moveToward(c.brake, t.brake, 6.0f * s.brakeForce * dt);
    c.motor = eng::moveToward(c.motor, t.motor, 5.0f * std::max(s.acceleration, s.chaseAcceleration) * dt);
    // Tests the smoothed brake, not its target, so the motor is cut only once the brake has really
    // built up. From zero, a full brake takes a sixth of a second.
    if (c.brake > 0.28f * s.brakeForce) c.motor = 0.0f;
    return c;
}

bool WaypointPassed(const PoliceCarAISettings& s, const Vec3& n, const Vec3& q, const Vec3& car,
                    const Vec3& fwd) {
    float d = Vec3::distance(car, n);
    if (d < s.waypointDistance) return true;
    if (d < 3.0f * s.waypointDistance && eng::angleBetween(n - car, fwd) > s.nodePassedAngle) return true;
    Vec3 seg = n - q;
    // Catches a waypoint passed wide: the car is beyond the plane through n across the segment
    // from q. With q at z = 0, n at z = 10 and the car at x = 6, z = 11 it counts as passed.
    // Coinciding points give no direction and so no pass.
    return seg.sqrLength() >= 0.001f && Vec3::dot(car - n, seg.normalized()) > 0.0f;
}

float RecoverySteer(const PoliceCarAISettings& s, bool hasTarget, const Vec3& local, float steerSign) {
    if (!hasTarget) return steerSign * s.recoverySteerAngle;
    // Taking z without its sign treats a target behind like its mirror image ahead, so the angle
    // measures only the sideways offset. At x = 3, z = -3 it is 45 degrees; with z = 3 the next
    // line reduces it to 24.75.
    float a = eng::portable::atan2(local.x, std::max(std::fabs(local.z), 0.5f)) * eng::kRad2Deg;
    if (local.z > 0.0f) a *= 0.55f;
    return eng::clamp(a, -s.recoverySteerAngle, s.recoverySteerAngle);
}

}  // namespace taxi::police

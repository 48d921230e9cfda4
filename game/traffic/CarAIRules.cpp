// The traffic driver's pure decisions (see CarAIRules.h).
#include "game/traffic/CarAIRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Format.h"
#include "engine/core/MathUtil.h"
#include "engine/core/PortableMath.h"

namespace taxi::carai {

using eng::clamp01;
using eng::invlerp;
using eng::lerp;
using eng::Vec3;

namespace {

// Unit direction, or the zero vector for anything shorter than 1e-5.
Vec3 unitOrZero(const Vec3& v) {
    float l = v.length();
    return l < 1e-5f ? Vec3{} : v / l;
}

// A waypoint no more than a right angle off the nose (the dot product is the one the angle is
// worked out from) cannot be seen past a threshold beyond a right angle: its arc cosine is left out.
bool MaySeeBehind(const CarAISettings& s, const Vec3& to, const Vec3& forward) {
    // The negated comparisons let a NaN dot product through to the full angle test instead of
    // skipping it.
    return !(s.nodePassedAngle > 90.01f) || !(Vec3::dot(to, forward) >= 0.0f);
}

}  // namespace

Bend BendAt(const Vec3& prev, const Vec3& cur, const Vec3& next) {
    Vec3 d1 = unitOrZero(cur - prev);
    Vec3 d2 = unitOrZero(next - cur);
    // unitOrZero yields length 1 or 0, so this catches exactly the points closer together than
    // 1e-5.
    if (d1.sqrLength() < 0.001f || d2.sqrLength() < 0.001f) return {};
    return {eng::angleBetween(d1, d2), true};
}

Bend BendMemo::at(int node, const Vec3& prev, const Vec3& cur, const Vec3& next) {
    // The unsigned cast keeps the masked index within 0..7 for a negative node too. Nodes 3 and 11
    // share a slot, which is harmless: the stored points decide a hit, not the node number, so a
    // clash only costs a recalculation.
    Entry& e = entries_[static_cast<unsigned>(node) & 7u];
    const Vec3 key[3] = {prev, cur, next};
    // The very same bits: a bend is a pure function of its three points.
    if (e.filled && std::memcmp(e.pts, key, sizeof key) == 0) return e.bend;
    e.pts[0] = prev;
    e.pts[1] = cur;
    e.pts[2] = next;
    e.bend = BendAt(prev, cur, next);
    e.filled = true;
    return e.bend;
}

PathAnalysis AnalysePath(std::span<const Vec3> pts, int iterations, int firstNode, BendMemo* memo) {
    PathAnalysis r;
    if (pts.size() < 2) return r;
    // The bend at step i reads pts[i + 2], so two points allow no iteration and leave the result
    // at zero.
    iterations = std::min<int>(iterations, static_cast<int>(pts.size()) - 2);
    float s = Vec3::distance(pts[0], pts[1]);
    for (int i = 0; i < iterations; ++i) {
        // The first bend starts at the moving car, so storing it would seldom pay. For later ones
        // pts[i + 1] is waypoint firstNode + i.
        const Bend b = memo && i > 0 ? memo->at(firstNode + i, pts[i], pts[i + 1], pts[i + 2])
                                     : BendAt(pts[i], pts[i + 1], pts[i + 2]);
        if (!b.defined) continue;
        float c = b.angle;
        r.totalPathCurvature += c;
        // s is the distance along the road to pts[i + 1], where this bend lies: with waypoints 10
        // and 25 m ahead it is 10 at i = 0 and 25 at i = 1.
        if (i > 0) s += Vec3::distance(pts[i], pts[i + 1]);
        // The strict comparison keeps the nearest of equally sharp corners.
        if (c > r.maxCornerAngle) {
            r.maxCornerAngle = c;
            r.distanceToMaxCorner = s;
        }
    }
    return r;
}

float CornerSpeedLimit(const CarAISettings& s, float maxCornerAngle, float totalPathCurvature,
                       float distanceToMaxCorner) {
    if (!HasCornerLimit(s, maxCornerAngle)) return s.maxSpeed;
    // One sharp corner or several gentle ones can lower the limit, whichever asks for more. With
    // threshold 30, speeds 60 and 20, a corner of 75 and a total of 105, sharpness is 0.5 and
    // winding 0.35, so L is 40.
    float sharpness = invlerp(s.cornerAngleThreshold, 120.0f, maxCornerAngle);
    float winding = 0.7f * invlerp(s.cornerAngleThreshold, 180.0f, totalPathCurvature);
    float L = lerp(s.maxSpeed, s.minimumCornerSpeed, std::max(sharpness, winding));
    // The limit fades in between 1.5 and 1 times the brake distance: in the example above, a
    // corner at 1.25 times gives 50.
    if (distanceToMaxCorner > s.cornerBrakeDistance)
        L = lerp(s.maxSpeed, L,
                 invlerp(1.5f * s.cornerBrakeDistance, s.cornerBrakeDistance, distanceToMaxCorner));
    return L;
}

bool ShouldBrakeForCorner(const CarAISettings& s, float maxCornerAngle, float distanceToMaxCorner, float v,
                          float L) {
    // Braking starts at 1.2 times the brake distance, inside the fade-in of the limit, so the car
    // first eases off through L alone. The 3 km/h margin keeps it from braking for trifles.
    return maxCornerAngle >= s.cornerAngleThreshold && distanceToMaxCorner <= 1.2f * s.cornerBrakeDistance &&
           v > L + 3.0f;
}

void NormalDrive(const CarAISettings& s, float v, float L, bool cornerBrake, float distanceToMaxCorner,
                 DriveTargets& t) {
    if (cornerBrake) {
        // Closeness grows to 1 at 2 m from the corner. With a brake distance of 20, a corner at 11
        // m, v = 60 and L = 40, the brake share is 0.5 * 0.5 * 1.5 = 0.375. The floor of 0.2 keeps
        // some braking while the corner is still far.
        float closeness = invlerp(s.cornerBrakeDistance, 2.0f, distanceToMaxCorner);
        t.targetMotorTorque = 0.0f;
        t.isBraking = true;
        t.targetBrakeTorque =
            s.brakeForce * std::max(clamp01((v - L) / std::max(L, 1.0f) * closeness * 1.5f), 0.2f);
        return;
    }
    if (v < L - 2.0f) {
        // The drive shrinks as v nears L: at L = 50 a car doing 20 gets 0.6, and from 35 on the
        // floor of 0.3 holds. The zero test avoids dividing by L.
        float share = L == 0.0f ? 0.3f : eng::clamp(1.0f - v / L, 0.3f, 1.0f);
        t.targetMotorTorque = s.acceleration * share;
    } else if (v > L + 2.0f) {
        t.targetMotorTorque = 0.0f;
        t.targetBrakeTorque = 0.1f * s.brakeForce;
    } else {
        t.targetMotorTorque = 0.2f * s.acceleration;
    }
    // The light over-limit brake only holds while the car is braking already (after a corner).
    if (v <= L || !t.isBraking) {
        t.targetBrakeTorque = 0.0f;
        t.isBraking = false;
    }
}

void EmergencyBrake(const CarAISettings& s, DriveTargets& t) {
    t.targetMotorTorque = 0.0f;
    t.targetBrakeTorque = s.brakeForce;
    t.isBraking = true;
}

void Follow(const CarAISettings& s, float v, float L, float obstacleDistance, bool movingWithBody,
            float relativeSpeed, DriveTargets& t) {
    float gap = FollowGap(s, v);
    // k is 0 at the gap and 1 at the emergency distance. With a safe distance of 8, v = 40 and an
    // emergency distance of 4, the gap is 14 and an obstacle at 9 m gives 0.5.
    float k = invlerp(gap, s.emergencyBrakeDistance, obstacleDistance);
    if (movingWithBody) {
        if (relativeSpeed > 3.0f) {
            k = clamp01(k + 0.2f);
            t.targetMotorTorque = 0.0f;
            t.targetBrakeTorque = k * s.brakeForce;
            t.isBraking = true;
        } else if (relativeSpeed < -3.0f && obstacleDistance > 0.8f * s.safeFollowDistance) {
            // At or above this speed both torques keep the values they came in with.
            if (v < std::min(0.85f * s.maxSpeed, L)) {
                t.targetBrakeTorque = 0.0f;
                t.targetMotorTorque = 0.6f * s.acceleration;
            }
            t.isBraking = false;
        } else {
            // At matched speed drive and brake are blended to hold the gap: k = 0.5 gives 0.2 of
            // the brake force and 0.175 of the acceleration.
            t.targetBrakeTorque = 0.4f * k * s.brakeForce;
            t.targetMotorTorque = 0.35f * s.acceleration * (1.0f - k);
            t.isBraking = k > 0.5f;
        }
        return;
    }
    // A standing obstacle, or one without a body, has no usable closing speed, so distance alone
    // sets the brake.
    t.targetMotorTorque = 0.0f;
    t.targetBrakeTorque = k * s.brakeForce;
    t.isBraking = k > 0.3f;
}

float RayLength(const CarAISettings& s, float offsetDeg, float v) {
    // The sign is dropped, so both sides reach equally far. With a detection distance of 20 at 50
    // km/h, the rays at 0 and 8 degrees reach 25 m, those at 18 reach 14 and those at 30 reach 8.
    float a = std::fabs(offsetDeg);
    if (a > 20.0f) return 0.4f * s.detectionDistance;
    if (a > 10.0f) return 0.7f * s.detectionDistance;
    return s.detectionDistance + 0.1f * v;
}

bool PlayerAvoid(const CarAISettings& s, bool hasPlayer, float distanceToPlayer, const Vec3& carForward,
                 const Vec3& toPlayer) {
    if (!hasPlayer || distanceToPlayer > 1.5f * s.emergencyBrakeDistance) return false;
    // angleBetween gives 0 for an undefined angle, which counts as in front.
    return eng::angleBetween(carForward, toPlayer) < 60.0f;
}

bool IsPlayerWatching(bool hasPlayer, float distanceToPlayer, const Vec3& playerForward,
                      const Vec3& playerToCar) {
    if (!hasPlayer) return false;
    if (distanceToPlayer < 50.0f) return true;
    // An undefined angle reads as 0, leaving only the distance test.
    return eng::angleBetween(playerForward, playerToCar) < 120.0f && distanceToPlayer < 80.0f;
}

std::string WholeNumberText(float v) {
    // Below 1e9 the rounded value fits and reads the same; the rest (and NaN) as the format has it.
    if (!(std::fabs(v) < 1e9f)) return eng::format("{0:F0}", v);
    return std::to_string(std::lround(v));
}

bool WaypointPassed(const CarAISettings& s, const Vec3& n, const Vec3& prev, const Vec3& p,
                    const Vec3& forward) {
    Vec3 to = n - p;
    float d = to.length();
    if (d < s.waypointDistance) return true;
    if (d < 3.0f * s.waypointDistance && MaySeeBehind(s, to, forward) &&
        eng::angleBetween(to, forward) > s.nodePassedAngle)
        return true;
    // This catches a waypoint passed wide: the car is beyond the plane through n square to the way
    // from prev. With prev at z = 0, n at z = 10 and the car at x = 5, z = 12, the dot product is
    // 2. Coinciding waypoints give 0, so this test never passes them.
    Vec3 u = unitOrZero(n - prev);
    return Vec3::dot(p - n, u) > 0.0f;
}

float DistanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    Vec3 ab = b - a;
    float l2 = ab.sqrLength();
    if (l2 < 1e-12f) return Vec3::distance(p, a);
    // Clamping t keeps the nearest point on the segment: for a segment from x = 0 to 10 and a
    // point at x = 13, z = 4, t becomes 1 and the distance is 5.
    float t = clamp01(Vec3::dot(p - a, ab) / l2);
    return Vec3::distance(p, a + ab * t);
}

float SteerLookAhead(const CarAISettings& s, float v, float maxCornerAngle) {
    float la = lerp(0.5f * s.steerAheadDistance, 2.0f * s.steerAheadDistance, invlerp(5.0f, s.maxSpeed, v));
    // A sharp corner shortens the look-ahead, down to 0.4 of it at 90 degrees, so the target does
    // not cut across the bend.
    if (maxCornerAngle > s.cornerAngleThreshold)
        la *= lerp(1.0f, 0.4f, invlerp(s.cornerAngleThreshold, 90.0f, maxCornerAngle));
    return la;
}

Vec3 SteerTarget(std::span<const Vec3> pts, float lookAhead) {
    if (pts.size() < 2) return pts.empty() ? Vec3{} : pts[0];
    float e = Vec3::distance(pts[0], pts[1]);
    if (lookAhead <= e) return pts[1];
    float r = lookAhead - e;
    for (size_t k = 1; k + 1 < pts.size(); ++k) {
        Vec3 seg = pts[k + 1] - pts[k];
        float l = seg.length();
        // With the first waypoint 5 m away, a look-ahead of 12 leaves r = 7, which is 0.7 along a
        // 10 m segment. The length test prevents dividing by almost zero.
        if (r <= l && l > 0.01f) return pts[k] + seg * (r / l);
        r -= l;
    }
    return pts.back();
}

float WantedSteerAngle(const Vec3& localTarget) {
    // The floor on z keeps the angle within 90 degrees either way, even for a target behind: x =
    // 2, z = -3 gives about 76.
    return eng::portable::atan2(localTarget.x, std::max(localTarget.z, 0.5f)) * eng::kRad2Deg;
}

float SteerLimit(const CarAISettings& s, float v) {
    return lerp(s.maxSteerAngle, 0.4f * s.maxSteerAngle, invlerp(15.0f, s.maxSpeed, v));
}

float SmoothSteer(const CarAISettings& s, float currentSteer, float wanted, float v, float dt) {
    // This closes a share of the remaining error each step, 0.08 at 10 km/h with dt = 0.02. The
    // clamp stops a long step from overshooting.
    return lerp(currentSteer, wanted, clamp01(dt * lerp(4.0f, 2.0f, invlerp(10.0f, s.maxSpeed, v))));
}

void SmoothControls(const CarAISettings& s, float dt, const DriveTargets& t, AppliedControls& c) {
    // The full brake force builds up in 0.2 s, the full drive in 0.25 s.
    c.currentBrakeTorque =
        eng::moveToward(c.currentBrakeTorque, t.targetBrakeTorque, 5.0f * s.brakeForce * dt);
    c.currentMotorTorque =
        eng::moveToward(c.currentMotorTorque, t.targetMotorTorque, 4.0f * s.acceleration * dt);
    // This must follow the ramps: it cuts the drive at once under firm braking, and the drive then
    // climbs again from zero.
    if (c.currentBrakeTorque > 0.3f * s.brakeForce) c.currentMotorTorque = 0.0f;
}

bool StuckStep(StuckClock& c, float dt, const Vec3& position, float bodySpeedMs, bool overtaking) {
    c.posCheckTimer += dt;
    if (c.posCheckTimer < kStuckCheckInterval) return false;
    c.posCheckTimer = 0.0f;
    float moved = Vec3::distance(c.lastPosition, position);
    c.lastPosition = position;
    if (moved < 0.3f && bodySpeedMs < 1.0f) {
        // Eight still checks in a row make 4 s. The timer also runs on while overtaking, since the
        // stall rule reads it, and it is not cleared on returning true: unless the caller resets
        // it, the next still check reports again.
        c.stuckTimer += kStuckCheckInterval;
        return c.stuckTimer >= kStuckTime && !overtaking;
    }
    c.stuckTimer = 0.0f;
    return false;
}

bool CanOvertake(const CarAISettings& s, bool obstacleDetected, float obstacleDistance, float leftClearance,
                 float rightClearance) {
    if (!obstacleDetected || obstacleDistance > 0.8f * s.safeFollowDistance) return false;
    return !(leftClearance < 4.0f && rightClearance < 4.0f);
}

bool OvertakeFinished(float now, float endTime, float distanceToTarget, float v, float stuckTimer) {
    return now > endTime || distanceToTarget < 6.0f || StalledInManoeuvre(v, stuckTimer);
}

bool BackOffFinished(float now, float endTime, float moved, float rearClearance, float v, float stuckTimer) {
    // A back-off that starts with just 6 m free behind it ends after about 2 m, when the rear
    // clearance falls below 4, before the full 3 m are done.
    return now > endTime || !(moved < kBackOffDistance) || rearClearance < kBackOffRearStop ||
           StalledInManoeuvre(v, stuckTimer);
}

}  // namespace taxi::carai

// Float helpers shared by the drivers and the interface: lerp, invlerp, clamp01, angle between,
// move toward, and the angle-aware and damped variants a game needs beside them.
// All single precision, angles in degrees. Nothing here reads a clock: frame times are handed in.
#pragma once

#include <cfloat>
#include <cmath>
#include <limits>

#include "engine/core/Math.h"
#include "engine/core/PortableMath.h"

namespace eng {

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// a + (b - a) * clamp01(t)
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// clamp01((v - a) / (b - a)); 0 when a == b.
inline float invlerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }

// Unsigned angle in degrees (0..180) between two directions; 0 when either is (nearly) zero,
// i.e. when the product of the two lengths is below 1e-15.
inline float angleBetween(const Vec3& a, const Vec3& b) {
    float denom = std::sqrt(a.sqrLength() * b.sqrLength());
    if (denom < 1e-15f) return 0.0f;
    float c = clamp(Vec3::dot(a, b) / denom, -1.0f, 1.0f);
    return portable::acos(c) * kRad2Deg;
}

// Steps current toward target by at most maxDelta, landing exactly on target when within reach.
// A negative maxDelta moves away from the target.
inline float moveToward(float current, float target, float maxDelta) {
    float d = target - current;
    if (std::fabs(d) <= maxDelta) return target;
    return current + (d > 0.0f ? maxDelta : -maxDelta);
}

// t wrapped into [0, length).
inline float repeat(float t, float length) {
    if (length == 0.0f) return 0.0f;
    float r = t - std::floor(t / length) * length;
    return clamp(r, 0.0f, length);
}

// t bounced back and forth in [0, length].
inline float pingPong(float t, float length) {
    t = repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// Shortest signed difference from current to target in degrees, in (-180, 180].
inline float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// moveToward for angles: takes the short way round and lands exactly on target when within reach.
inline float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return moveToward(current, current + d, maxDelta);
}

// lerp for angles along the short way round.
inline float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

// Critically damped spring toward target (the usual game smoothing). velocity is carried between
// calls by the caller; deltaTime is the frame time of this step. Never overshoots the target.
inline float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed = std::numeric_limits<float>::infinity()) {
    smoothTime = smoothTime < 0.0001f ? 0.0001f : smoothTime;
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    change = clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Landing past the target means the spring overshot: stop on it instead.
    if ((originalTarget - current > 0.0f) == (out > originalTarget)) {
        out = originalTarget;
        velocity = 0.0f;
    }
    return out;
}

// smoothDamp for angles in degrees, along the short way round.
inline float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                             float maxSpeed = std::numeric_limits<float>::infinity()) {
    target = current + deltaAngle(current, target);
    return smoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

// Equal within a few float steps of their magnitude (and within 8 float epsilons near zero).
inline bool approximately(float a, float b) {
    float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(1e-6f * scale, FLT_EPSILON * 8.0f);
}

inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

}  // namespace eng

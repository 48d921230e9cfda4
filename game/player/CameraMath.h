// Shared rules of the follow cameras: angle approach, orbit offsets, look-input and auto-centre
// steps, and the chase camera's reverse swing. Pure functions on angles in degrees.
#pragma once

#include "engine/core/Math.h"

namespace taxi::cammath {

// Moves angle a toward b by fraction f (clamped to 0..1) of the signed shortest difference.
float ApproachAngle(float a, float b, float f);

// Heading of a direction about the vertical (0 = +Z, 90 = +X).
float Heading(const eng::Vec3& forward);

// Rotation by pitch about the horizontal axis, then yaw about the vertical, applied to offset.
eng::Vec3 OrbitOffset(float pitch, float yaw, const eng::Vec3& offset);

// Look input: when |delta|^2 > threshold, yaw += dx * scale and pitch = clamp(pitch - dy * scale),
// idle time restarts and true is returned; otherwise idle time grows by the frame time.
bool ApplyLook(eng::Vec2 delta, float threshold, float scale, float minPitch, float maxPitch, float& yaw,
               float& pitch, float& idleTime, float frameTime);

// Auto-centre: once idle for at least delay, yaw and pitch approach the heading and the resting
// pitch by clamp(speed * frameTime). Returns whether it moved them.
bool AutoCentre(float idleTime, float delay, float speed, float frameTime, float targetHeading,
                float restPitch, float& yaw, float& pitch);

// The chase camera's swing to the front while the car reverses.
class ReverseSwing {
public:
    // forwardDotVelocityDir: dot of the car's forward and its normalised velocity; speed in m/s.
    // Returns the wanted offset z for this frame.
    float update(float frameTime, float forwardDotVelocityDir, float speed, float defaultZ);
    bool reversing() const { return reversing_; }
    float timer() const { return timer_; }

private:
    bool reversing_ = false;
    float timer_ = 0.0f;
};

}  // namespace taxi::cammath

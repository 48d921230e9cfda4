// Angle approach, orbit offsets, look input, auto-centre and the reverse swing of the cameras.
#include "game/player/CameraMath.h"

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/PortableMath.h"

namespace taxi::cammath {

// Does the angle arithmetic behind the cameras. The free functions keep nothing: ApplyLook and
// AutoCentre change yaw, pitch and idle time held by the caller, and the idle time counted by the
// first decides when the second starts. ReverseSwing alone has state, so each car camera needs its
// own.
float ApproachAngle(float a, float b, float f) { return a + eng::deltaAngle(a, b) * eng::clamp01(f); }

float Heading(const eng::Vec3& forward) {
    // A vertical direction has no heading, so it reads as 0.
    if (forward.x * forward.x + forward.z * forward.z < 1e-12f) return 0.0f;
    return eng::portable::atan2(forward.x, forward.z) * eng::kRad2Deg;
}

eng::Vec3 OrbitOffset(float pitch, float yaw, const eng::Vec3& offset) {
    return eng::Quat::euler(pitch, yaw, 0.0f) * offset;
}

bool ApplyLook(eng::Vec2 delta, float threshold, float scale, float minPitch, float maxPitch, float& yaw,
               float& pitch, float& idleTime, float frameTime) {
    if (delta.sqrLength() > threshold) {
        yaw += delta.x * scale;
        pitch = eng::clamp(pitch - delta.y * scale, minPitch, maxPitch);
        idleTime = 0.0f;
        return true;
    }
    idleTime += frameTime;
    return false;
}

bool AutoCentre(float idleTime, float delay, float speed, float frameTime, float targetHeading,
                float restPitch, float& yaw, float& pitch) {
    if (idleTime < delay) return false;
    // This is a share of the remaining gap, so the turn slows as it closes: speed 1.5 over 0.02 s
    // gives 0.03, or 2.7 degrees of a 90-degree gap.
    float f = eng::clamp01(speed * frameTime);
    yaw = ApproachAngle(yaw, targetHeading, f);
    pitch = ApproachAngle(pitch, restPitch, f);
    return true;
}

float ReverseSwing::update(float frameTime, float forwardDotVelocityDir, float speed, float defaultZ) {
    // A dot below -0.5 means moving more than 120 degrees away from forward. One frame that fails
    // this restarts the 2 s wait and ends the swing.
    if (forwardDotVelocityDir < -0.5f && speed > 0.1f) {
        timer_ += frameTime;
        if (timer_ > 2.0f) reversing_ = true;
    } else {
        timer_ = 0.0f;
        reversing_ = false;
    }
    // A z of -5 behind the car becomes 5 in front; a positive z stays as it is.
    return reversing_ ? std::fabs(defaultZ) : defaultZ;
}

}  // namespace taxi::cammath

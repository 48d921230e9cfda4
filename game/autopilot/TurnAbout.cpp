// The three-point turn.
#include "game/autopilot/TurnAbout.h"

#include <algorithm>
#include <cmath>

#include "game/autopilot/AutopilotRules.h"
#include "game/autopilot/Ground.h"

namespace taxi {

using autopilot::flat;
using autopilot::rightOf;
using eng::Vec3;

TurnAbout::TurnAbout(const Vec3& point, const Vec3& direction, float halfWidth)
    : point_(flat(point)), direction_(flat(direction).normalized()), halfWidth_(halfWidth) {}

float TurnAbout::lateral(const Vec3& p) const { return Vec3::dot(flat(p) - point_, rightOf(direction_)); }

const char* TurnAbout::phase() const {
    if (!slowed_) return "slowing";
    if (switching_) return "stopping";
    return forwardPhase_ ? "forward" : "back";
}

TurnAbout::Controls TurnAbout::step(const Vec3& pos, const Vec3& forward, float speed, float dt) {
    Controls c;
    elapsed_ += dt;
    phaseTime_ += dt;
    const Vec3 fwd = flat(forward).normalized();
    const Vec3 goal = direction_ * -1.0f;
    // Right of the new heading positive: the turn is to the left, toward the street's middle.
    const float off = autopilot::signedAngle(fwd.x, fwd.z, goal.x, goal.z);
    if (std::fabs(off) < doneDegrees) {
        c.done = true;
        return c;
    }
    sinceProgress_ += dt;
    if (std::fabs(off) < bestOff_ - progressDegrees) {
        bestOff_ = std::fabs(off);
        sinceProgress_ = 0.0f;
    }
    if (elapsed_ > maxSeconds || sinceProgress_ > stallSeconds) {
        c.failed = true;
        return c;
    }
    // First down to a crawl, wheel straight.
    if (!slowed_) {
        slowed_ = std::fabs(speed) < creepSpeed;
        if (!slowed_) {
            c.brake = true;
            phaseTime_ = 0.0f;
            sinceProgress_ = 0.0f;
            return c;
        }
    }
    // The bumper leading the way and how close it is to the kerb it moves toward, with the way
    // the car still rolls while it stops.
    const Vec3 bumper = flat(pos) + fwd * (forwardPhase_ ? halfLength : -halfLength);
    const float side = lateral(bumper);
    const float movingToward = Vec3::dot(forwardPhase_ ? fwd : fwd * -1.0f, rightOf(direction_));
    const float room = kerbRoom + speed * speed / (2.0f * stopDeceleration);
    const bool nearKerb = movingToward < 0.0f ? side < -halfWidth_ + room : side > halfWidth_ - room;
    // Stuck against something (a kerb higher than thought, a car) counts as reaching the kerb.
    const bool stalled = phaseTime_ > 1.5f && std::fabs(speed) < 0.2f;
    if (!switching_ && (nearKerb || stalled) && phaseTime_ > 0.3f) switching_ = true;
    if (switching_) {
        c.brake = true;
        // The wheel stays on this leg's lock: the car comes on round while it rolls to a stop.
        // Slow enough, the throttle the other way takes the rest off.
        c.steer = forwardPhase_ ? -1.0f : 1.0f;
        if (std::fabs(speed) < 0.6f) {
            switching_ = false;
            forwardPhase_ = !forwardPhase_;
            phaseTime_ = 0.0f;
        }
        return c;
    }
    // Forward on left lock, back on right lock: both turn the car the same way round.
    c.steer = forwardPhase_ ? -1.0f : 1.0f;
    const float v = forwardPhase_ ? speed : -speed;
    if (v > creepSpeed)
        c.brake = true;
    else
        c.throttle = (forwardPhase_ ? 1.0f : -1.0f) * (v < creepSpeed * 0.6f ? 1.0f : 0.4f);
    return c;
}

}  // namespace taxi

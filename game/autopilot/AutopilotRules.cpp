// The bot's pedal and wheel rules.
#include "game/autopilot/AutopilotRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Math.h"

namespace taxi::autopilot {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// v^2 = v_end^2 + 2 a d: the fastest speed that still slows to v_end over d.
float reach(const SpeedPlan& plan, float vEnd, float d) {
    return std::sqrt(vEnd * vEnd + 2.0f * plan.deceleration * std::max(d, 0.0f));
}

float stopSpeed(const SpeedPlan& plan, float toStop) {
    const float stopRoom = toStop - plan.stopMargin;
    return stopRoom > 0.0f ? reach(plan, plan.arriveSpeed, stopRoom) : 0.0f;
}

}  // namespace

float targetSpeed(const SpeedPlan& plan, float toTurn, float toStop, float toObstacle) {
    float v = plan.cruise;
    v = std::min(v, reach(plan, plan.corner, toTurn));
    v = std::min(v, stopSpeed(plan, toStop));
    v = std::min(v, reach(plan, 0.0f, toObstacle - plan.gap));
    return v;
}

bool stopHolds(const SpeedPlan& plan, float toTurn, float toStop, float toObstacle) {
    const float v = stopSpeed(plan, toStop);
    return v < plan.cruise && v <= targetSpeed(plan, toTurn, kInfinity, toObstacle);
}

Pedals pedals(float speed, float target, float slack) {
    Pedals p;
    if (target < 0.3f) {
        p.brake = true;
        return p;
    }
    const float error = target - speed;
    if (error > 0.0f)
        p.throttle = std::clamp(0.25f + 0.35f * error, 0.0f, 1.0f);
    else if (error < -slack)
        p.brake = true;
    return p;
}

float lookAhead(float speed) { return std::clamp(5.0f + 0.6f * std::fabs(speed), 6.0f, 16.0f); }

float steering(float angle) {
    // Full lock at 25 degrees off; the cars' own lock shrinks with speed.
    return std::clamp(angle / 25.0f, -1.0f, 1.0f);
}

float signedAngle(float fx, float fz, float x, float z) {
    // A positive yaw turns +Z toward +X, so right of the forward is positive.
    return std::atan2(fz * x - fx * z, fx * x + fz * z) * eng::kRad2Deg;
}

}  // namespace taxi::autopilot

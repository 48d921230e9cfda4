// The bot's pedal and wheel rules.
#include "game/autopilot/AutopilotRules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace taxi::autopilot {

float targetSpeed(const SpeedPlan& plan, float toTurn, float toStop, float toObstacle) {
    // v^2 = v_end^2 + 2 a d: the fastest speed that still slows to v_end over d.
    auto reach = [&](float vEnd, float d) {
        return std::sqrt(vEnd * vEnd + 2.0f * plan.deceleration * std::max(d, 0.0f));
    };
    float v = plan.cruise;
    v = std::min(v, reach(plan.corner, toTurn));
    const float stopRoom = toStop - plan.stopMargin;
    v = std::min(v, stopRoom > 0.0f ? reach(plan.arriveSpeed, stopRoom) : 0.0f);
    v = std::min(v, reach(0.0f, toObstacle - plan.gap));
    return v;
}

Pedals pedals(float speed, float target) {
    Pedals p;
    if (target < 0.3f) {
        p.brake = true;
        return p;
    }
    const float error = target - speed;
    if (error > 0.0f)
        p.throttle = std::clamp(0.25f + 0.35f * error, 0.0f, 1.0f);
    else if (error < -1.5f)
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

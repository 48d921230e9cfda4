// Probe-fan steering of the city walker.
#include "game/pedestrians/WalkerSteering.h"

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/PortableMath.h"

namespace taxi {

using eng::Vec3;

// Picks a walking heading by weighing how closely each direction in a fan matches the wanted one
// against how much free room it has. The fan is built by probes and judged by choose; steer runs
// both with a clearance callback between them. A caller may run the two halves itself, as long as
// clearance[i] was measured along probes[i]. Nothing is kept between calls, and a zero result
// means stand still.
Vec3 WalkerSteering::turn(const Vec3& d, float degrees) {
    return eng::Quat::angleAxis(degrees, Vec3::up()) * d;
}

Vec3 WalkerSteering::slerpFlat(const Vec3& from, const Vec3& to, float t) {
    const float lf = from.length(), lt = to.length();
    // A vector of almost no length has no direction to divide out, so it is mixed component by
    // component instead.
    if (lf < 1e-6f || lt < 1e-6f) return Vec3::lerpUnclamped(from, to, t);
    // Signed angle about +Y, positive from +Z toward +X.
    const float cross = from.z * to.x - from.x * to.z;
    const float ang = eng::portable::atan2(cross, Vec3::dot(from, to)) * eng::kRad2Deg;
    return turn(from / lf, ang * t) * eng::lerpUnclamped(lf, lt, t);
}

Vec3 WalkerSteering::steer(const Vec3& wanted, const std::function<float(const Vec3&)>& clearance,
                           const WalkerSteeringSettings& s) {
    const Probes dirs = probes(wanted);
    Clearances c;
    for (int i = 0; i < ProbeCount; ++i) c[i] = clearance(dirs[i]);
    return choose(wanted, dirs, c, s);
}

WalkerSteering::Probes WalkerSteering::probes(const Vec3& wanted) {
    Probes dirs;
    for (int i = 0; i < ProbeCount; ++i) dirs[i] = turn(wanted, AvoidAngles[i]);
    return dirs;
}

Vec3 WalkerSteering::choose(const Vec3& wanted, const Probes& probes, const Clearances& clearance,
                            const WalkerSteeringSettings& s) {
    bool haveBest = false;
    float bestScore = 0.0f;
    Vec3 best{};
    float fallbackClear = -1.0f;
    Vec3 fallback{};
    for (int i = 0; i < ProbeCount; ++i) {
        const Vec3& d = probes[i];
        const float c = clearance[i];
        if (c >= s.minClearance) {
            // With the default settings and a unit wanted, straight on with 1 m free scores 1 +
            // 0.7 * 0.4 = 1.28, while 45 degrees aside with 2.5 m free scores 0.71 + 0.7 = 1.41
            // and wins.
            const float score =
                Vec3::dot(wanted, d) + s.opennessWeight * eng::clamp(c / s.castDistance, 0.0f, 1.0f);
            // A tie keeps the earlier probe, which is the smaller turn, or the right-hand one of a
            // pair.
            if (!haveBest || score > bestScore) {
                haveBest = true;
                bestScore = score;
                best = d;
            }
        }
        if (c > fallbackClear) {
            fallbackClear = c;
            fallback = d;
        }
    }
    Vec3 result;
    if (haveBest)
        result = slerpFlat(wanted, best, s.blend);
    else if (fallbackClear > s.fallbackClearance && fallback.sqrLength() > 0.0f)
        result = fallback;
    else
        return Vec3{};
    const float len = result.length();
    return len > 1e-5f ? result / len : Vec3{};
}

}  // namespace taxi

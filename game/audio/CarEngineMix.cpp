// Engine load, layer cross-fade, pitch and crash loudness.
#include "game/audio/CarEngineMix.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathUtil.h"

namespace taxi {

// The strongest input sets the load instead of their sum. With the defaults, 30 km/h and torque
// 500 give terms of 0.35, 0.3 and 0.25, so the load is 0.7. Negative speed counts as standstill.
float CarEngineMix::targetLoad(const CarEngineMixSettings& s, float speedKmh, float maxMotorTorque) {
    float sp = s.maxSpeedForAudio > 0.0f ? std::clamp(speedKmh / s.maxSpeedForAudio, 0.0f, 1.0f) : 0.0f;
    float p = s.maxTorqueForAudio > 0.0f
                  ? std::clamp(std::fabs(maxMotorTorque) / s.maxTorqueForAudio, 0.0f, 1.0f)
                  : 0.0f;
    float k = s.throttleInfluence;
    return 2.0f * std::clamp(std::max({k * p, (1.0f - k / 2.0f) * sp, sp / 2.0f}), 0.0f, 1.0f);
}

float CarEngineMix::stepLoad(const CarEngineMixSettings& s, float load, float target, bool braking,
                             float dt) {
    if (braking) return eng::moveToward(load, 0.0f, s.brakeReleaseSpeed * dt);
    return eng::moveToward(load, target, (target > load ? s.attackSpeed : s.releaseSpeed) * dt);
}

// Neighbouring layers trade places linearly, and at most two sound at once: load 0.5 with f = 1
// gives idle 0.8 * 0.5 * 0.35 = 0.14, gas 0.4 and high revs 0.
EngineLayerVolumes CarEngineMix::layerVolumes(const CarEngineMixSettings& s, float load, float f) {
    float v = s.engineVolume * f;
    return {v * std::clamp(1.0f - load, 0.0f, 1.0f) * s.idleVolumeMultiplier,
            v * std::clamp(1.0f - std::fabs(load - 1.0f), 0.0f, 1.0f),
            v * std::clamp(load - 1.0f, 0.0f, 1.0f)};
}

float CarEngineMix::pitch(const CarEngineMixSettings& s, float load) {
    return s.minPitch + (s.maxPitch - s.minPitch) * std::clamp(load / 2.0f, 0.0f, 1.0f);
}

float CarEngineMix::crashVolume(float impact, float minSpeed, float maxSpeed, float loudest) {
    // Written as a negation so that a NaN impact is silent too.
    if (!(impact >= minSpeed)) return 0.0f;
    // Equal limits would divide by zero. Between 2.5 and 14, an impact of 8.25 gives t = 0.5, so
    // 70 % of loudest.
    float t =
        maxSpeed == minSpeed ? 0.0f : std::clamp((impact - minSpeed) / (maxSpeed - minSpeed), 0.0f, 1.0f);
    return loudest * (0.4f + 0.6f * t);
}

}  // namespace taxi

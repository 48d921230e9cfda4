// Attenuation curves and the flat/positional blend.
#include "engine/audio/AudioSpatial.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

// Non-finite inputs fall back before use: a bad minimum becomes 1, a bad maximum becomes the
// minimum, and a bad distance counts as the far end, which is silent unless the rolloff is None.
float distanceGain(AudioRolloff rolloff, float minDistance, float maxDistance, float distance) {
    if (rolloff == AudioRolloff::None) return 1.0f;
    float lo = std::max(finiteOr(minDistance, 1.0f), 0.01f);
    // Keeping hi at or above lo, together with the two early returns below, means the curves only
    // run with lo < d < hi, so hi - lo and d are never zero as divisors.
    float hi = std::max(finiteOr(maxDistance, lo), lo);
    float d = finiteOr(distance, hi);
    if (d <= lo) return 1.0f;
    if (d >= hi) return 0.0f;
    if (rolloff == AudioRolloff::Linear) return 1.0f - (d - lo) / (hi - lo);
    // Inverse distance, with a fade at the far end so that maxDistance really is "out of hearing".
    float g = lo / d;
    // With lo 1 and hi 11 the fade starts at 9. At d 10 the inverse gain 0.1 is multiplied by (11
    // - 10) / 2, giving 0.05, and it reaches 0 at 11 without a step.
    float fadeStart = hi - 0.2f * (hi - lo);
    if (d > fadeStart) g *= (hi - d) / (hi - fadeStart);
    return g;
}

VoiceParams spatialize(const SpatialSettings& s, const Vec3& sourcePos, const Vec3& listenerPos,
                       const Quat& listenerRot) {
    VoiceParams p;
    p.pitch = std::clamp(finiteOr(s.pitch, 1.0f), 0.0f, 8.0f);
    p.loop = s.loop;
    float volume = std::max(0.0f, finiteOr(s.volume, 0.0f));
    float blend = std::clamp(finiteOr(s.spatialBlend, 0.0f), 0.0f, 1.0f);
    if (blend <= 0.0f) {
        p.gain = volume;
        return p;  // flat: centred, no attenuation
    }
    Vec3 rel = sourcePos - listenerPos;
    // A non-finite offset counts as distance 0, so the source is heard at full level straight
    // ahead instead of passing NaN to the voice.
    float d = rel.isFinite() ? rel.length() : 0.0f;
    float att = distanceGain(s.rolloff, s.minDistance, s.maxDistance, d);
    p.gain = volume * ((1.0f - blend) + blend * att);
    Vec3 ahead{0, 0, 1};
    Vec3 dir = d > 1e-4f ? listenerRot.inverse() * (rel / d) : ahead;
    // The direction is blended from straight ahead towards the real one. A source directly behind
    // at blend 0.5 gives a zero vector, which cannot be normalized, so it falls back to ahead.
    Vec3 pan = ahead + (dir - ahead) * blend;
    p.direction = pan.sqrLength() > 1e-8f ? pan.normalized() : ahead;
    return p;
}

float dopplerPitch(const Vec3& sourcePos, const Vec3& sourceVel, const Vec3& listenerPos,
                   const Vec3& listenerVel, float level) {
    float k = std::clamp(finiteOr(level, 0.0f), 0.0f, 5.0f);
    Vec3 rel = listenerPos - sourcePos;
    if (k <= 0.0f || !rel.isFinite() || !sourceVel.isFinite() || !listenerVel.isFinite()) return 1.0f;
    float d = rel.length();
    if (d < 1e-3f) return 1.0f;
    Vec3 toListener = rel / d;
    const float cap = 0.5f * kSpeedOfSound;
    float sourceClosing = std::clamp(k * Vec3::dot(sourceVel, toListener), -cap, cap);
    float listenerClosing = std::clamp(-k * Vec3::dot(listenerVel, toListener), -cap, cap);
    // A source approaching a still listener at 34.3 m/s with level 1 gives 343 / 308.7, about
    // 1.11. The cap keeps the divisor at 171.5 or more and the result between 1/3 and 3.
    return (kSpeedOfSound + listenerClosing) / (kSpeedOfSound - sourceClosing);
}

}  // namespace eng

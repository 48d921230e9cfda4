// How a source's settings and position turn into what the listener hears: distance attenuation,
// the flat/positional blend and the direction. Pure functions, shared by every backend.
#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/core/Math.h"

namespace eng {

enum class AudioRolloff {
    InverseDistance,  // minDistance / distance, fading out to silence over the last fifth before maxDistance
    Linear,           // full at minDistance, silent at maxDistance
    None,             // no attenuation
};

struct SpatialSettings {
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    float spatialBlend = 0.0f;  // 0 flat, 1 fully positional
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    AudioRolloff rolloff = AudioRolloff::InverseDistance;
};

// Attenuation factor 0..1 at a distance in metres.
float distanceGain(AudioRolloff rolloff, float minDistance, float maxDistance, float distance);

// The voice parameters for a source at sourcePos heard by a listener at listenerPos facing
// listenerRot.
VoiceParams spatialize(const SpatialSettings& s, const Vec3& sourcePos, const Vec3& listenerPos,
                       const Quat& listenerRot);

// Speed of sound in air, m/s.
inline constexpr float kSpeedOfSound = 343.0f;

// Pitch factor of the Doppler shift for a source and listener moving at the given velocities (m/s):
// above 1 while they close in, below 1 while they part. level scales the effect (0 none, 1 real
// air). Speeds are capped at half the speed of sound so a glitch never turns into a squeal.
float dopplerPitch(const Vec3& sourcePos, const Vec3& sourceVel, const Vec3& listenerPos,
                   const Vec3& listenerVel, float level);

}  // namespace eng

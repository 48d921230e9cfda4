// Distance attenuation and the flat/positional blend.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSpatial.h"

using namespace eng;

TEST(AudioSpatial, DistanceGainCurves) {
    struct Case {
        AudioRolloff r;
        float min, max, d, gain;
    };
    const Case cases[] = {
        {AudioRolloff::InverseDistance, 4, 40, 0, 1},
        {AudioRolloff::InverseDistance, 4, 40, 4, 1},
        {AudioRolloff::InverseDistance, 4, 40, 8, 0.5f},
        {AudioRolloff::InverseDistance, 4, 40, 16, 0.25f},
        {AudioRolloff::InverseDistance, 4, 40, 40, 0},  // maxDistance: out of hearing
        {AudioRolloff::InverseDistance, 4, 40, 1000, 0},
        {AudioRolloff::InverseDistance, 4, 40, 36,
         4.0f / 36.0f * (4.0f / 7.2f)},          // inside the far fade (32.8..40)
        {AudioRolloff::Linear, 0, 10, 5, 0.5f},  // min clamps to 1 cm
        {AudioRolloff::Linear, 2, 12, 7, 0.5f},
        {AudioRolloff::Linear, 5, 5, 6, 0},  // max == min
        {AudioRolloff::None, 1, 2, 100, 1},
        {AudioRolloff::InverseDistance, 1, 500, NAN, 0},  // garbage distance is silent, not NaN
    };
    for (const Case& c : cases)
        EXPECT_NEAR(distanceGain(c.r, c.min, c.max, c.d), c.gain, 1e-3f)
            << static_cast<int>(c.r) << " " << c.min << ".." << c.max << " at " << c.d;
}

TEST(AudioSpatial, FlatIgnoresPositionAndBlendMixesTowardPositional) {
    SpatialSettings s;
    s.volume = 0.8f;
    s.minDistance = 1;
    s.maxDistance = 100;
    Vec3 far{0, 0, 50};  // inverse distance: 1/50 at full blend (before the far fade)
    s.spatialBlend = 0;
    VoiceParams flat = spatialize(s, far, {}, Quat::identity());
    EXPECT_FLOAT_EQ(flat.gain, 0.8f);
    EXPECT_EQ(flat.direction, (Vec3{0, 0, 1}));
    s.spatialBlend = 1;
    EXPECT_NEAR(spatialize(s, far, {}, Quat::identity()).gain, 0.8f / 50.0f, 1e-5f);
    s.spatialBlend = 0.5f;
    EXPECT_NEAR(spatialize(s, far, {}, Quat::identity()).gain, 0.8f * (0.5f + 0.5f / 50.0f), 1e-5f);
    s.spatialBlend = 7;  // clamped
    EXPECT_NEAR(spatialize(s, far, {}, Quat::identity()).gain, 0.8f / 50.0f, 1e-5f);
}

TEST(AudioSpatial, DirectionIsInTheListenersFrame) {
    SpatialSettings s;
    s.spatialBlend = 1;
    // A source on the world's +X, listener facing +Z: heard on the right.
    VoiceParams p = spatialize(s, {5, 0, 0}, {}, Quat::identity());
    EXPECT_NEAR(p.direction.x, 1, 1e-5f);
    // Listener turned 90 degrees to the right (facing +X): the same source is straight ahead.
    p = spatialize(s, {5, 0, 0}, {}, Quat::euler(0, 90, 0));
    EXPECT_NEAR(p.direction.z, 1, 1e-4f);
    EXPECT_NEAR(p.direction.x, 0, 1e-4f);
    // Half blend pans half-way toward the side.
    s.spatialBlend = 0.5f;
    p = spatialize(s, {5, 0, 0}, {}, Quat::identity());
    EXPECT_NEAR(p.direction.x, std::sqrt(0.5f), 1e-4f);
    // On top of the listener: centred.
    s.spatialBlend = 1;
    EXPECT_EQ(spatialize(s, {}, {}, Quat::identity()).direction, (Vec3{0, 0, 1}));
}

TEST(AudioSpatial, DopplerShiftsUpWhileClosingInAndDownWhileParting) {
    // A car 20 m ahead of a standing listener; c = 343 m/s.
    const Vec3 at{0, 0, 20};
    struct Case {
        const char* what;
        Vec3 sourceVel, listenerVel;
        float level, pitch;
    };
    const Case cases[] = {
        {"standing", {}, {}, 1, 1},
        {"car coming at 20 m/s", {0, 0, -20}, {}, 1, 343.0f / 323.0f},
        {"car leaving at 20 m/s", {0, 0, 20}, {}, 1, 343.0f / 363.0f},
        {"listener driving toward it", {}, {0, 0, 20}, 1, 363.0f / 343.0f},
        {"both at the same speed the same way", {0, 0, 20}, {0, 0, 20}, 1, 1},
        {"passing sideways: no closing speed", {20, 0, 0}, {}, 1, 1},
        {"half the effect", {0, 0, -20}, {}, 0.5f, 343.0f / 333.0f},
        {"switched off", {0, 0, -20}, {}, 0, 1},
        {"a glitch at 5000 m/s is capped at half the speed of sound", {0, 0, -5000}, {}, 1, 2},
        {"garbage velocity is ignored", {NAN, 0, 0}, {}, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(dopplerPitch(at, c.sourceVel, {}, c.listenerVel, c.level), c.pitch, 1e-4f) << c.what;
    EXPECT_EQ(dopplerPitch({}, {0, 0, -20}, {}, {}, 1), 1.0f);  // on top of the listener
}

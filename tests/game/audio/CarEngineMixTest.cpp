// The engine-sound rules with the default settings, derived case by case.
#include <gtest/gtest.h>

#include <cmath>

#include "game/audio/CarEngineMix.h"

using taxi::CarEngineMix;
using taxi::CarEngineMixSettings;

TEST(CarEngineMix, TargetLoadFromSpeedAndThrottle) {
    const CarEngineMixSettings s;
    struct Case {
        float kmh, torque, load;
    };
    // T = 2 * max(0.6 p, 0.7 s, 0.5 s) with s = kmh / 60, p = |torque| / 1000.
    const Case cases[] = {
        {0, 0, 0},                         // standing, no throttle: idle only
        {0, 1000, 1.2f},                   // full throttle from standstill: 2 * 0.6
        {0, -1500, 1.2f},                  // reverse and over the top count as full
        {60, 0, 1.4f},                     // full speed coasting: 2 * 0.7
        {120, 1000, 1.4f}, {30, 0, 0.7f},  // 2 * 0.7 * 0.5
        {30, 500, 0.7f},                   // 2 * max(0.3, 0.35)
        {-10, 0, 0},                       // a bad speed reading clamps to 0
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CarEngineMix::targetLoad(s, c.kmh, c.torque), c.load, 1e-5f)
            << c.kmh << " km/h " << c.torque;
    CarEngineMixSettings off;
    off.maxSpeedForAudio = 0;
    off.maxTorqueForAudio = 0;
    EXPECT_EQ(CarEngineMix::targetLoad(off, 50, 800), 0.0f);
}

TEST(CarEngineMix, LoadRisesAtAttackAndFallsFasterWhileBraking) {
    const CarEngineMixSettings s;
    auto steps = [&](float load, float target, bool braking) {
        int n = 0;
        while (load != (braking ? 0.0f : target) && n < 1000) {
            load = CarEngineMix::stepLoad(s, load, target, braking, 0.001f);
            ++n;
        }
        return n * 0.001f;
    };
    EXPECT_NEAR(steps(0, 1.2f, false), 0.15f, 0.0015f);    // 1.2 / 8 per second
    EXPECT_NEAR(steps(1.2f, 1.2f, true), 0.12f, 0.0015f);  // 1.2 / 10 per second
    EXPECT_NEAR(steps(1.4f, 0.0f, false), 0.4f, 0.0015f);  // 1.4 / 3.5 per second coasting down
    // Lands exactly on the target instead of overshooting.
    EXPECT_EQ(CarEngineMix::stepLoad(s, 1.19f, 1.2f, false, 0.02f), 1.2f);
}

TEST(CarEngineMix, LayersCrossFadeAndPitchFollowsTheLoad) {
    const CarEngineMixSettings s;
    struct Case {
        float load, factor, idle, gas, highRev, pitch;
    };
    const Case cases[] = {
        {0, 1, 0.28f, 0, 0, 0.85f},         // 0.8 * 0.35 idle only
        {1.2f, 1, 0, 0.64f, 0.16f, 1.15f},  // 0.8 * 0.8 and 0.8 * 0.2
        {1, 1, 0, 0.8f, 0, 1.1f},           // gas alone at its peak
        {0.5f, 1, 0.14f, 0.4f, 0, 0.975f},
        {2, 1, 0, 0, 0.8f, 1.35f},
        {1.2f, 0.4f, 0, 0.256f, 0.064f, 1.15f},  // while braking the factor scales every layer
    };
    for (const Case& c : cases) {
        taxi::EngineLayerVolumes v = CarEngineMix::layerVolumes(s, c.load, c.factor);
        EXPECT_NEAR(v.idle, c.idle, 1e-5f) << c.load;
        EXPECT_NEAR(v.gas, c.gas, 1e-5f) << c.load;
        EXPECT_NEAR(v.highRev, c.highRev, 1e-5f) << c.load;
        EXPECT_NEAR(CarEngineMix::pitch(s, c.load), c.pitch, 1e-5f) << c.load;
    }
}

TEST(CarEngineMix, CrashVolumeGrowsFromFortyPercentWithTheImpact) {
    struct Case {
        float impact, volume;
    };
    const Case cases[] = {
        {2.0f, 0},      // a bump: silent
        {2.5f, 0.4f},   // just loud enough
        {8.25f, 0.7f},  // half way
        {14, 1},       {40, 1}, {NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CarEngineMix::crashVolume(c.impact, 2.5f, 14, 1), c.volume, 1e-5f) << c.impact;
    EXPECT_NEAR(CarEngineMix::crashVolume(9, 5, 5, 0.5f), 0.2f, 1e-6f);  // min == max: 40 %
}

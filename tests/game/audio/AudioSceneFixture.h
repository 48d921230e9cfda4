// A world heard through the loopback backend, with the listener at the origin and sine clips
// whose level and pitch are easy to measure, for the car and voice sound tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/LoopbackAudioDevice.h"
#include "engine/audio/Synth.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace taxi::test {

class AudioScene : public ::testing::Test {
protected:
    static constexpr int kRate = 48000;

    void SetUp() override {
        world.random().setSeed(5);
        world.system<eng::PhysicsWorld>();
        world.system<eng::Input>();
        eng::AudioDeviceOptions o;
        o.loopbackSampleRate = kRate;
        audio = &eng::AudioSystem::install(world, eng::AudioBackend::Loopback, o);
        ASSERT_NE(audio->loopback(), nullptr);
        audio->loopback()->setCapture(true);
        ears = world.createObject("Ears");
        ears->addComponent<eng::AudioListener>();
    }

    static eng::AudioClipPtr sine(float hz, float seconds, float amp = 0.5f) {
        return eng::synth::toClip("sine" + std::to_string(static_cast<int>(hz)),
                                  eng::synth::tone(hz, seconds, eng::synth::Wave::Sine, amp, kRate), kRate);
    }
    // RMS of mono samples [from, to).
    static float rms(const std::vector<float>& s, size_t from = 0, size_t to = static_cast<size_t>(-1)) {
        to = std::min(to, s.size());
        if (from >= to) return 0.0f;
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
        return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
    }
    static float sineRms(float amp) { return amp / std::sqrt(2.0f); }

    // The mix of the frames run from now.
    std::vector<float> heard(int frames, float dt) {
        audio->loopback()->clearCaptured();
        for (int i = 0; i < frames; ++i) world.frame(dt);
        return audio->loopback()->captured();
    }
    // Frames of dt until done() holds, at most maxFrames; whether it held.
    template <class F>
    bool framesUntil(F&& done, int maxFrames, float dt = 0.02f) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            world.frame(dt);
        }
        return done();
    }
    eng::ScriptedInput& input() { return *world.system<eng::Input>().scripted(); }

    eng::World world;
    eng::AudioSystem* audio = nullptr;
    eng::SceneObject* ears = nullptr;
};

}  // namespace taxi::test

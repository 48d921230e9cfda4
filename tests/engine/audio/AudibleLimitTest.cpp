// The limit on sources heard at once: priority first, then loudness at the listener; culled
// sources play on silently and come back when there is room; a moving source is Doppler shifted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/LoopbackAudioDevice.h"
#include "engine/audio/Synth.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/engine/audio/SignalMeasure.h"

using namespace eng;

namespace {
constexpr int kRate = 48000;
constexpr float kDt = 0.02f;

class AudibleLimit : public testing::Test {
protected:
    void SetUp() override {
        AudioDeviceOptions o;
        o.loopbackSampleRate = kRate;
        audio = &AudioSystem::install(world, AudioBackend::Loopback, o);
        ASSERT_NE(audio->loopback(), nullptr);
        audio->loopback()->setCapture(true);
        world.createObject("ears")->addComponent<AudioListener>();
    }
    std::vector<float> run(int frames) {
        audio->loopback()->clearCaptured();
        for (int i = 0; i < frames; ++i) world.frame(kDt);
        return audio->loopback()->captured();
    }
    AudioSource* loop(const std::string& name, float hz, float distance, int priority) {
        SceneObject* o = world.createObject(name);
        o->setPosition({0, 0, distance});
        auto* s = o->addComponent<AudioSource>();
        s->clip = synth::toClip(name, synth::tone(hz, 1.0f, synth::Wave::Sine, 0.5f, kRate), kRate);
        s->loop = true;
        s->spatialBlend = 1;
        s->minDistance = 1;
        s->maxDistance = 100;
        s->priority = priority;
        return s;
    }

    World world;
    AudioSystem* audio = nullptr;
};
}  // namespace

TEST_F(AudibleLimit, PriorityThenLoudnessDecideWhoIsHeard) {
    audio->setAudibleLimit(2);
    AudioSource* farSiren = loop("siren", 500, 40, 20);    // far but important
    AudioSource* nearCar = loop("near", 400, 2, 128);      // loudest of the traffic
    AudioSource* farCar = loop("far", 300, 30, 128);       // loses out
    AudioSource* silentCar = loop("silent", 200, 5, 128);  // volume 0: takes no place
    silentCar->volume = 0;
    run(3);
    EXPECT_FALSE(farSiren->culled());
    EXPECT_FALSE(nearCar->culled());
    EXPECT_TRUE(farCar->culled());
    EXPECT_EQ(audio->audibleCount(), 2);
    EXPECT_EQ(audio->culledCount(), 1);
    EXPECT_TRUE(farCar->isPlaying());  // plays on silently, in step with its loop

    // What is heard is the siren (at 1/40) and the near car (at 1/2), nothing of the far one.
    nearCar->object().setActive(false);
    farSiren->object().setActive(false);
    std::vector<float> heard = run(3);
    EXPECT_FALSE(farCar->culled());  // room again: back at once
    EXPECT_NEAR(testaudio::rms(heard, 960), testaudio::sineRms(0.5f) / 30.0f, 0.002f);

    audio->setAudibleLimit(0);  // no limit
    nearCar->object().setActive(true);
    farSiren->object().setActive(true);
    run(2);
    EXPECT_EQ(audio->culledCount(), 0);
    EXPECT_EQ(audio->audibleCount(), 3);
}

TEST_F(AudibleLimit, CulledSourcesAreNotHeard) {
    audio->setAudibleLimit(1);
    loop("near", 400, 2, 128);
    AudioSource* farCar = loop("far", 300, 4, 128);
    std::vector<float> heard = run(5);
    ASSERT_TRUE(farCar->culled());
    // Only the 400 Hz source at 1/2 is heard.
    EXPECT_NEAR(testaudio::rms(heard, 960), testaudio::sineRms(0.25f), 0.003f);
    EXPECT_NEAR(testaudio::frequency(heard, kRate, 960), 400, 4);
}

TEST_F(AudibleLimit, AnApproachingCarSoundsHigherAndALeavingOneLower) {
    AudioSource* car = loop("car", 400, 60, 128);
    car->rolloff = AudioRolloff::None;
    car->dopplerLevel = 1;
    const float speed = 25;  // m/s, 90 km/h
    auto drive = [&](float dir, int frames) {
        audio->loopback()->clearCaptured();
        for (int i = 0; i < frames; ++i) {
            car->object().setPosition(car->object().position() + Vec3{0, 0, dir * speed * kDt});
            world.frame(kDt);
        }
        return audio->loopback()->captured();
    };
    std::vector<float> coming = drive(-1, 20);
    EXPECT_NEAR(testaudio::frequency(coming, kRate, 4800), 400 * 343.0f / (343.0f - speed), 3);
    drive(1, 2);  // turns round
    std::vector<float> leaving = drive(1, 20);
    EXPECT_NEAR(testaudio::frequency(leaving, kRate, 4800), 400 * 343.0f / (343.0f + speed), 3);
    car->object().setPosition({0, 0, 5000});  // a teleport is not a speed
    std::vector<float> after = drive(0, 10);
    EXPECT_NEAR(testaudio::frequency(after, kRate, 960), 400, 3);
}

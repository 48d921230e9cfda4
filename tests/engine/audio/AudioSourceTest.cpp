// Audio sources and the listener in a running world, heard through the loopback backend.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/LoopbackAudioDevice.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/audio/Synth.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/engine/audio/SignalMeasure.h"

using namespace eng;

namespace {
// Plays clips through source components in a world and checks the result three ways: captured
// samples for level, isPlaying and time for state, voiceCount for released voices. HeardWorld
// installs the loopback backend before a source exists, and run() steps the world and returns what
// was mixed meanwhile, so a test sets fields, runs frames, then measures. A source that plays on
// start begins with its first world frame, which leaves room to set its fields after creation. The
// plain AudioSystem tests build their own World to cover the silent backend, application pause and
// a backend swap.
constexpr int kRate = 48000;
constexpr float kDt = 0.02f;  // 960 mixed frames a world frame

// Amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354; the level checks scale that by the
// expected gain.
AudioClipPtr sine(float hz, float seconds, float amp = 0.5f) {
    return synth::toClip("sine", synth::tone(hz, seconds, synth::Wave::Sine, amp, kRate), kRate);
}

class HeardWorld : public testing::Test {
protected:
    void SetUp() override {
        AudioDeviceOptions o;
        o.loopbackSampleRate = kRate;
        audio = &AudioSystem::install(world, AudioBackend::Loopback, o);
        // A fatal failure in SetUp keeps the test body from running, so run() can use loopback()
        // without a null check.
        ASSERT_NE(audio->loopback(), nullptr);
        audio->loopback()->setCapture(true);
        camera = world.createObject("camera");
        camera->addComponent<AudioListener>();
    }
    // Mixed sound of the frames run from now.
    std::vector<float> run(int frames) {
        // Drops what earlier runs captured, so the skip counts passed to rms are relative to the
        // start of this run.
        audio->loopback()->clearCaptured();
        for (int i = 0; i < frames; ++i) world.frame(kDt);
        return audio->loopback()->captured();
    }
    // The clip may be null for a source that only plays one-shots. The world owns the object, so
    // the returned pointer is dead once that object is destroyed.
    AudioSource* speaker(const std::string& name, const Vec3& at, const AudioClipPtr& clip) {
        SceneObject* o = world.createObject(name);
        o->setPosition(at);
        auto* s = o->addComponent<AudioSource>();
        s->clip = clip;
        return s;
    }

    World world;
    AudioSystem* audio = nullptr;
    SceneObject* camera = nullptr;
};
}  // namespace

// Five frames mix 4800 samples per channel; after the skipped start the level should be 0.354 *
// 0.4, about 0.141.
TEST_F(HeardWorld, PlayOnStartIsHeardAtItsVolumeFromTheFirstFrame) {
    AudioSource* s = speaker("s", {}, sine(440, 1.0f));
    s->volume = 0.4f;
    std::vector<float> out = run(5);
    EXPECT_NEAR(testaudio::rms(out, 500), testaudio::sineRms(0.5f) * 0.4f, 0.004f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 5 * kDt, 0.002f);
}

TEST_F(HeardWorld, VolumeChangesApplyEachFrameAndMuteSilences) {
    AudioSource* s = speaker("s", {}, sine(440, 2.0f));
    run(2);
    s->volume = 0.25f;
    EXPECT_NEAR(testaudio::rms(run(3), 300), testaudio::sineRms(0.5f) * 0.25f,
                0.003f);  // past the 256-frame ramp
    s->mute = true;
    EXPECT_LT(testaudio::rms(run(3), 300), 1e-4f);
    EXPECT_TRUE(s->isPlaying());  // muted, not stopped
}

// Gain is full up to minDistance 4, then 4 / distance: 0.5 at 8 m and 0.25 at 16 m. 45 m is past
// maxDistance 40, so nothing may be heard.
TEST_F(HeardWorld, PositionalSourcesFadeWithDistanceFromTheListener) {
    struct Case {
        float distance;
        float gain;
    };
    for (Case c : {Case{2, 1}, Case{8, 0.5f}, Case{16, 0.25f}, Case{45, 0}}) {
        AudioSource* s = speaker("car", {0, 0, c.distance}, sine(300, 2.0f));
        s->spatialBlend = 1;
        s->minDistance = 4;
        s->maxDistance = 40;
        EXPECT_NEAR(testaudio::rms(run(4), 500), testaudio::sineRms(0.5f) * c.gain, 0.004f)
            << "at " << c.distance << " m";
        // The old car must be out of the mix before the next case, or two sources would add up in
        // one capture.
        world.destroy(&s->object());
        world.frame(kDt);
    }
    // The listener follows its camera: moving the camera next to a far source makes it loud.
    AudioSource* far = speaker("far", {0, 0, 100}, sine(300, 2.0f));
    far->spatialBlend = 1;
    camera->setPosition({0, 0, 99});
    EXPECT_NEAR(testaudio::rms(run(4), 500), testaudio::sineRms(0.5f), 0.004f);
}

TEST_F(HeardWorld, OneShotsOverlapAndAreReleasedWhenDone) {
    AudioSource* s = speaker("horn", {}, nullptr);
    s->volume = 0.5f;
    run(1);
    // Counted after a frame and compared later, so the check holds whether or not the source keeps
    // a voice of its own.
    int baseVoices = audio->device().voiceCount();
    AudioClipPtr beep = sine(440, 0.1f, 0.25f);
    s->playOneShot(beep);
    s->playOneShot(beep, 1.0f);  // same phase: the two add up to twice the level
    EXPECT_TRUE(s->isPlaying());
    std::vector<float> out = run(2);
    // Each beep gives 0.177 * 0.5 and the pair doubles it, about 0.177. The window ends at 1800 of
    // the 1920 frames mixed, well inside the 4800-frame beep.
    EXPECT_NEAR(testaudio::rms(out, 100, 1800), testaudio::sineRms(0.25f) * 0.5f * 2, 0.004f);
    // Seven frames since the calls make 0.14 s, longer than the 0.1 s beep. The single frame run
    // afterwards gives the source a chance to hand back the finished voices.
    run(5);
    EXPECT_FALSE(s->isPlaying());
    run(1);
    EXPECT_EQ(audio->device().voiceCount(), baseVoices);
}

TEST_F(HeardWorld, PlayRestartsStopAndDisableSilenceReenableRestarts) {
    AudioSource* s = speaker("s", {}, sine(440, 1.0f));
    run(10);
    EXPECT_NEAR(s->time(), 0.2f, 0.002f);
    s->play();
    EXPECT_NEAR(s->time(), 0.0f, 1e-4f);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    // Measured from the first sample, so a stopped source may not leave even a short tail.
    EXPECT_LT(testaudio::rms(run(2)), 1e-5f);
    s->setEnabled(false);
    s->play();  // disabled: ignored
    EXPECT_FALSE(s->isPlaying());
    s->setEnabled(true);  // plays on start: starts again when enabled
    EXPECT_TRUE(s->isPlaying());
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    // Unlike stop, pause keeps the position: time must stand still over the next three frames.
    float at = s->time();
    run(3);
    EXPECT_NEAR(s->time(), at, 1e-4f);
    s->unpause();
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(HeardWorld, DestroyingAnObjectReleasesItsVoicesAndClonesStartSilent) {
    AudioSource* s = speaker("engine", {}, sine(100, 1.0f));
    s->loop = true;
    s->volume = 0.3f;
    run(1);
    int voices = audio->device().voiceCount();
    EXPECT_GE(voices, 1);
    // The copy takes over the settings, volume and loop, but not the playback state of the running
    // original.
    SceneObject* copy = world.instantiate(s->object());
    auto* c = copy->getComponent<AudioSource>();
    EXPECT_FLOAT_EQ(c->volume, 0.3f);
    EXPECT_TRUE(c->loop);
    EXPECT_FALSE(c->isPlaying());  // until its own first frame
    run(1);
    EXPECT_TRUE(c->isPlaying());
    // One more voice, not a shared one: original and copy each hold their own, and destroying both
    // must bring the count to zero.
    EXPECT_EQ(audio->device().voiceCount(), voices + 1);
    world.destroy(copy);
    world.destroy(&s->object());
    run(1);
    EXPECT_EQ(audio->device().voiceCount(), 0);
}

// 25 frames of 0.02 s put the clip at 0.5 s although timeScale is 0; 30 more make 1.1 s, past its
// 1 s length.
TEST(AudioSystem, HeadlessPlaybackRunsOnRealTimeEvenWhenTheGameIsPaused) {
    World world;  // no backend installed: silent
    SceneObject* o = world.createObject("music");
    auto* s = o->addComponent<AudioSource>();
    s->clip = synth::toClip("loop", synth::tone(220, 1.0f, synth::Wave::Sine, 0.5f, 8000), 8000);
    ASSERT_NE(world.system<AudioSystem>().silent(), nullptr);
    world.clock().timeScale = 0.0f;
    for (int i = 0; i < 25; ++i) world.frame(0.02f);
    EXPECT_NEAR(s->time(), 0.5f, 0.002f);
    for (int i = 0; i < 30; ++i) world.frame(0.02f);
    EXPECT_FALSE(s->isPlaying());  // a 1 s clip without loop has ended
    // The application going to the background holds everything.
    s->loop = true;
    s->play();
    world.appPause(true);  // no listener: the system is held directly
    // The ten held frames would otherwise move the position to 0.2 s. After release a single frame
    // gives 0.02 s, so held time is not caught up.
    world.system<AudioSystem>().setPaused(true);
    for (int i = 0; i < 10; ++i) world.frame(0.02f);
    EXPECT_NEAR(s->time(), 0.0f, 1e-4f);
    world.system<AudioSystem>().setPaused(false);
    world.frame(0.02f);
    EXPECT_NEAR(s->time(), 0.02f, 1e-4f);
}

// Without a frame in between, appPause alone must reach the audio system through the listener, in
// both directions.
TEST(AudioSystem, TheListenerHoldsSoundWhileTheApplicationIsInTheBackground) {
    World world;
    world.createObject("camera")->addComponent<AudioListener>();
    AudioSystem& audio = world.system<AudioSystem>();
    world.appPause(true);
    EXPECT_TRUE(audio.paused());
    world.appPause(false);
    EXPECT_FALSE(audio.paused());
}

// The source still remembers a voice of the replaced device. It must report not playing rather
// than ask the new device about it, and play() must then get a voice there.
TEST(AudioSystem, InstallingABackendLaterDropsOldVoicesSafely) {
    World world;
    SceneObject* o = world.createObject("s");
    auto* s = o->addComponent<AudioSource>();
    s->clip = synth::toClip("c", synth::tone(220, 1.0f, synth::Wave::Sine, 0.5f, 8000), 8000);
    world.frame(0.02f);
    EXPECT_TRUE(s->isPlaying());
    AudioSystem::install(world, AudioBackend::Loopback);
    EXPECT_FALSE(s->isPlaying());
    s->play();
    EXPECT_TRUE(s->isPlaying());
    world.frame(0.02f);
}

// Backend choice: a machine without sound output gets one clear log line and the silent backend.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

using namespace eng;

TEST(AudioDevice, AMissingOutputDeviceFallsBackToSilentWithOneLogLine) {
    LogCapture log;
    AudioDeviceOptions o;
    o.deviceName = "no such sound card";
    auto d = openAudioDevice(AudioBackend::OpenAL, o);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->backend(), AudioBackend::Silent);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.entries()[0].text,
              "Audio: No sound output (output device 'no such sound card' not found); the game runs silent");
}

TEST(AudioDevice, TheGameRunsOnWhateverBackendItGets) {
    // Under the test environment OpenAL has only its null output (or none at all): either way the
    // world plays, tracks and ends sounds without a crash.
    World world;
    AudioSystem& audio = AudioSystem::install(world, AudioBackend::OpenAL);
    EXPECT_TRUE(audio.backend() == AudioBackend::OpenAL || audio.backend() == AudioBackend::Silent);
    SceneObject* o = world.createObject("speaker");
    auto* s = o->addComponent<AudioSource>();
    s->clip = synth::toClip("beep", synth::tone(440, 0.5f, synth::Wave::Sine, 0.5f, 22050), 22050);
    s->loop = true;  // a real device mixes in real time: a slow machine must not see it end
    world.frame(0.02f);
    EXPECT_TRUE(s->isPlaying());
    s->stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioDeviceDeathTest, NoSoundDriverAtAllGivesTheSilentBackend) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, so OpenAL reads the variable
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            auto d = openAudioDevice(AudioBackend::OpenAL);
            std::exit(d && d->backend() == AudioBackend::Silent ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "Audio: No sound output \\(no default output device\\); the game runs silent");
}

TEST(AudioDevice, TheLoopbackAndSilentBackendsOpenEverywhere) {
    LogCapture log;
    EXPECT_EQ(openAudioDevice(AudioBackend::Loopback)->backend(), AudioBackend::Loopback);
    EXPECT_EQ(openAudioDevice(AudioBackend::Silent)->backend(), AudioBackend::Silent);
    EXPECT_TRUE(log.entries().empty());
}

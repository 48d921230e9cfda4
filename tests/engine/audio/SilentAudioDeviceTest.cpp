// The silent backend keeps playback state as if it played: lengths, looping, pitch and pauses.
#include <gtest/gtest.h>

#include "engine/audio/SilentAudioDevice.h"
#include "engine/audio/Synth.h"

using namespace eng;

namespace {
AudioClipPtr secondsClip(float seconds) {
    return synth::toClip("c", synth::tone(440, seconds, synth::Wave::Sine, 0.5f, 1000), 1000);
}
}  // namespace

TEST(SilentAudioDevice, PlaybackAdvancesByRealTimeTimesPitchAndEndsAtTheClipLength) {
    struct Case {
        float pitch;
        bool loop;
        float advance;
        VoiceState state;
        float time;
    };
    const Case cases[] = {
        {1.0f, false, 0.5f, VoiceState::Playing, 0.5f},
        {1.0f, false, 1.0f, VoiceState::Stopped, 0.0f},  // exactly the length: done
        {2.0f, false, 0.4f, VoiceState::Playing, 0.8f},
        {2.0f, false, 0.6f, VoiceState::Stopped, 0.0f},
        {1.0f, true, 1.25f, VoiceState::Playing, 0.25f},  // wraps
        {0.5f, true, 3.0f, VoiceState::Playing, 0.5f},
    };
    for (const Case& c : cases) {
        SilentAudioDevice d;
        VoiceId v = d.createVoice();
        d.setClip(v, secondsClip(1.0f));
        VoiceParams p;
        p.pitch = c.pitch;
        p.loop = c.loop;
        d.setParams(v, p);
        d.play(v);
        // Several frames, as a frame loop would.
        for (int i = 0; i < 10; ++i) d.update(c.advance / 10.0f);
        EXPECT_EQ(d.state(v), c.state) << "pitch " << c.pitch << " loop " << c.loop << " after " << c.advance;
        EXPECT_NEAR(d.time(v), c.time, 1e-4f) << "pitch " << c.pitch << " loop " << c.loop;
    }
}

TEST(SilentAudioDevice, PauseHoldsThePositionAndPlayResumes) {
    SilentAudioDevice d;
    VoiceId v = d.createVoice();
    d.setClip(v, secondsClip(2.0f));
    d.play(v);
    d.update(0.5f);
    d.pause(v);
    d.update(1.0f);
    EXPECT_EQ(d.state(v), VoiceState::Paused);
    EXPECT_NEAR(d.time(v), 0.5f, 1e-5f);
    d.play(v);
    d.update(0.25f);
    EXPECT_NEAR(d.time(v), 0.75f, 1e-5f);

    // The whole device held (application in the background).
    d.setPaused(true);
    d.update(1.0f);
    EXPECT_NEAR(d.time(v), 0.75f, 1e-5f);
    EXPECT_EQ(d.state(v), VoiceState::Playing);
    d.setPaused(false);
    d.stop(v);
    EXPECT_EQ(d.state(v), VoiceState::Stopped);
    EXPECT_EQ(d.time(v), 0.0f);
}

TEST(SilentAudioDevice, VoicesWithoutClipOrIdNeverPlayAndIdsAreReused) {
    SilentAudioDevice d(2);
    VoiceId a = d.createVoice(), b = d.createVoice();
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_EQ(d.createVoice(), 0u);  // out of voices
    d.play(a);                       // no clip
    EXPECT_EQ(d.state(a), VoiceState::Stopped);
    d.play(0);
    d.play(99);
    EXPECT_EQ(d.state(99), VoiceState::Stopped);
    d.destroyVoice(a);
    EXPECT_EQ(d.voiceCount(), 1);
    EXPECT_EQ(d.createVoice(), a);
    // An empty clip ends at once.
    d.setClip(b, synth::toClip("empty", {}, 1000));
    d.play(b);
    d.update(0.01f);
    EXPECT_EQ(d.state(b), VoiceState::Stopped);
}

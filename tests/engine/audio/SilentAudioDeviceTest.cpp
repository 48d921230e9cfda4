// The silent backend keeps playback state as if it played: lengths, looping, pitch and pauses;
// and clips whose samples are made when first needed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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

// A deferred clip is made once, when something first needs its samples: a silent run that only
// loops it never makes it, a one-shot makes it to know where it ends, and the result is the clip
// that would have been made at once.
TEST(DeferredClip, MadeOnceOnFirstNeedAndNeverForASilentLoop) {
    int made = 0;
    auto make = [&made] {
        ++made;
        return synth::tone(440, 1.0f, synth::Wave::Sine, 0.5f, 1000);
    };
    {
        AudioClipPtr loop = AudioClip::deferred("loop", 1000, make);
        SilentAudioDevice d;
        VoiceId v = d.createVoice();
        d.setClip(v, loop);
        VoiceParams p;
        p.loop = true;
        d.setParams(v, p);
        d.play(v);
        for (int i = 0; i < 510; ++i) d.update(0.02f);
        EXPECT_EQ(d.state(v), VoiceState::Playing);
        EXPECT_FALSE(loop->ready());
        EXPECT_EQ(made, 0);
        // Asking where it is needs the length: 10.2 s into a 1 s loop is 0.2 s into it.
        EXPECT_NEAR(d.time(v), 0.2f, 1e-3f);
        EXPECT_EQ(made, 1);
    }
    made = 0;
    AudioClipPtr once = AudioClip::deferred("once", 1000, make);
    SilentAudioDevice d;
    VoiceId v = d.createVoice();
    d.setClip(v, once);
    d.play(v);
    for (int i = 0; i < 49; ++i) d.update(0.02f);
    EXPECT_EQ(d.state(v), VoiceState::Playing);
    d.update(0.03f);
    EXPECT_EQ(d.state(v), VoiceState::Stopped);  // ends at its length, like a clip made at once
    EXPECT_EQ(made, 1);
    AudioClipPtr atOnce = synth::toClip("once", make(), 1000);
    EXPECT_EQ(once->samples(), atOnce->samples());
    EXPECT_EQ(once->sampleRate(), atOnce->sampleRate());
    EXPECT_NE(once->id(), atOnce->id());
}

TEST(DeferredClip, ThreadsAskingTogetherGetOneMaking) {
    std::atomic<int> made{0};
    AudioClipPtr c = AudioClip::deferred("c", 8000, [&made] {
        ++made;
        return synth::noise(0.5f, 3, 0.5f, 8000);
    });
    std::vector<std::thread> askers;
    std::vector<int> counts(4);
    for (int i = 0; i < 4; ++i)
        askers.emplace_back([&, i] { counts[static_cast<size_t>(i)] = c->sampleCount(); });
    for (auto& t : askers) t.join();
    EXPECT_EQ(made.load(), 1);
    for (int n : counts) EXPECT_EQ(n, 4000);
    EXPECT_TRUE(c->ready());
}

// A loop switched to a one-shot part-way carries on from where the loop is and ends at the clip's
// end.
TEST(SilentAudioDevice, ALoopTurnedOneShotEndsWhereTheClipEnds) {
    SilentAudioDevice d;
    VoiceId v = d.createVoice();
    d.setClip(v, secondsClip(1.0f));
    VoiceParams p;
    p.loop = true;
    d.setParams(v, p);
    d.play(v);
    for (int i = 0; i < 10; ++i) d.update(0.25f);  // 2.5 s: half-way through the third time round
    p.loop = false;
    d.setParams(v, p);
    EXPECT_NEAR(d.time(v), 0.5f, 1e-4f);
    d.update(0.4f);
    EXPECT_EQ(d.state(v), VoiceState::Playing);
    d.update(0.2f);
    EXPECT_EQ(d.state(v), VoiceState::Stopped);
}

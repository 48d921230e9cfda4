// What the OpenAL mix sounds like, measured through the loopback backend: level, pitch, panning.
#include <gtest/gtest.h>

#include "engine/audio/LoopbackAudioDevice.h"
#include "engine/audio/Synth.h"
#include "tests/engine/audio/SignalMeasure.h"

using namespace eng;

namespace {
// Drives the loopback device directly, with no world: a test opens a device, starts voices on it,
// renders a stretch of sound and measures it. Time passes for a voice only through the rendering
// calls, so results don't depend on the speed of the machine. Most measurements skip the first
// samples, to judge the settled level rather than the start.
constexpr int kRate = 48000;

// Null on failure, with the reason added to the test output. ASSERT can't be used in a function
// that returns a value, so callers assert the pointer themselves.
std::unique_ptr<LoopbackAudioDevice> openLoopback(int channels = 1) {
    std::string error;
    auto d = LoopbackAudioDevice::open(kRate, channels, error);
    EXPECT_TRUE(d) << error;
    return d;
}

AudioClipPtr sine(float hz, float amp, float seconds = 1.0f, int rate = kRate) {
    return synth::toClip("sine", synth::tone(hz, seconds, synth::Wave::Sine, amp, rate), rate);
}

// Parameters go in before play, so gain, pitch, direction and loop already hold for the first
// mixed sample.
VoiceId start(AudioDevice& d, const AudioClipPtr& clip, VoiceParams p = {}) {
    VoiceId v = d.createVoice();
    d.setClip(v, clip);
    d.setParams(v, p);
    d.play(v);
    return v;
}
}  // namespace

TEST(LoopbackAudioDevice, AVoiceIsHeardAtItsGain) {
    for (float gain : {1.0f, 0.5f, 0.1f}) {
        auto d = openLoopback();
        ASSERT_TRUE(d);
        VoiceParams p;
        p.gain = gain;
        start(*d, sine(440, 0.5f), p);
        std::vector<float> out = d->renderSeconds(0.2f);
        // The tolerance scales with the gain, so the quiet case is held to about the same relative
        // accuracy as the loud one.
        EXPECT_NEAR(testaudio::rms(out, 1000), testaudio::sineRms(0.5f) * gain, 0.01f * gain)
            << "gain " << gain;
    }
}

TEST(LoopbackAudioDevice, PitchChangesTheRateAndThePosition) {
    struct Case {
        float pitch;
        float heardHz;
    };
    // The 2 s clip is long enough for the fastest case: pitch 2 uses up 1 s of it in the 0.5 s
    // rendered. Pitch 1.35 should give 400 * 1.35 = 540 Hz and a position of 0.675 s.
    for (Case c : {Case{1.0f, 400}, Case{2.0f, 800}, Case{0.5f, 200}, Case{1.35f, 540}}) {
        auto d = openLoopback();
        ASSERT_TRUE(d);
        VoiceParams p;
        p.pitch = c.pitch;
        VoiceId v = start(*d, sine(400, 0.5f, 2.0f), p);
        std::vector<float> out = d->renderSeconds(0.5f);
        EXPECT_NEAR(testaudio::frequency(out, kRate), c.heardHz, c.heardHz * 0.01f) << "pitch " << c.pitch;
        EXPECT_NEAR(d->time(v), 0.5f * c.pitch, 0.01f) << "pitch " << c.pitch;
    }
}

// Played sample for sample at 48000, this 22050 Hz clip would sound at 960 Hz instead of 441.
TEST(LoopbackAudioDevice, ClipsOfAnotherSampleRateKeepTheirPitch) {
    auto d = openLoopback();
    ASSERT_TRUE(d);
    start(*d, sine(441, 0.5f, 1.0f, 22050));
    std::vector<float> out = d->renderSeconds(0.3f);
    EXPECT_NEAR(testaudio::frequency(out, kRate), 441, 4);
}

TEST(LoopbackAudioDevice, DirectionPansInStereo) {
    auto d = openLoopback(2);
    ASSERT_TRUE(d);
    VoiceParams right;
    right.direction = {1, 0, 0};
    start(*d, sine(300, 0.5f), right);
    std::vector<float> out = d->renderSeconds(0.2f);
    float l = testaudio::rms(out, 2, 0, 1000, 9000), r = testaudio::rms(out, 2, 1, 1000, 9000);
    EXPECT_GT(r, 3.0f * l);

    // A fresh device, so the voice panned right is not in this mix; the default direction must
    // reach both channels equally.
    auto c = openLoopback(2);
    ASSERT_TRUE(c);
    start(*c, sine(300, 0.5f));
    out = c->renderSeconds(0.2f);
    EXPECT_NEAR(testaudio::rms(out, 2, 0, 1000, 9000), testaudio::rms(out, 2, 1, 1000, 9000), 1e-4f);
}

TEST(LoopbackAudioDevice, OneShotEndsLoopsRunOnAndMasterGainScalesAll) {
    auto d = openLoopback();
    ASSERT_TRUE(d);
    VoiceId once = start(*d, sine(440, 0.5f, 0.1f));
    VoiceParams loop;
    loop.loop = true;
    VoiceId looping = start(*d, sine(440, 0.5f, 0.1f), loop);
    // 0.25 s is two and a half times the clip length, so the one-shot is over and only the loop is
    // left in the levels compared below.
    d->renderSeconds(0.25f);
    EXPECT_EQ(d->state(once), VoiceState::Stopped);
    EXPECT_EQ(d->state(looping), VoiceState::Playing);
    std::vector<float> full = d->renderSeconds(0.1f);
    d->setMasterGain(0.25f);
    std::vector<float> quiet = d->renderSeconds(0.1f);
    EXPECT_NEAR(testaudio::rms(quiet, 500), 0.25f * testaudio::rms(full, 500), 0.01f);
    d->stop(looping);
    EXPECT_LT(testaudio::rms(d->renderSeconds(0.05f), 500), 1e-4f);
}

TEST(LoopbackAudioDevice, TwoDevicesInOneProcessKeepTheirOwnVoices) {
    auto a = openLoopback();
    auto b = openLoopback();
    ASSERT_TRUE(a && b);
    start(*a, sine(440, 0.5f));
    // b was opened last (its context current); a's voice must not leak into b.
    EXPECT_LT(testaudio::rms(b->renderSeconds(0.1f)), 1e-6f);
    // Rendering a after b shows that each device works on its own context, whichever was used
    // last.
    EXPECT_GT(testaudio::rms(a->renderSeconds(0.1f), 500), 0.3f);
}

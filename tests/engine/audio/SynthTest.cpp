// Synthesis helpers: tuning, oscillator pitch and level, filters, envelopes, looped mixing.
#include <gtest/gtest.h>

#include "engine/audio/Synth.h"
#include "tests/engine/audio/SignalMeasure.h"

using namespace eng;
using namespace eng::synth;

// Checks the synthesis functions on raw samples against values worked out by hand, before a device
// is involved. Signals are generated, passed through a filter, envelope or mix that changes them
// in place, then judged by level, frequency or single samples. Low sample rates such as 1000 keep
// the arithmetic simple, since an index is then a time in milliseconds. Note names that can't be
// parsed, such as a letter without an octave, must give 0 Hz.
TEST(Synth, NoteNames) {
    struct Case {
        const char* name;
        float hz;
    };
    const Case cases[] = {{"A4", 440.0f},    {"A3", 220.0f},  {"C4", 261.626f}, {"C#5", 554.365f},
                          {"Eb3", 155.563f}, {"B0", 30.868f}, {"H4", 0},        {"A", 0},
                          {"C#", 0},         {"Cx4", 0},      {"", 0}};
    for (const Case& c : cases) EXPECT_NEAR(noteHz(c.name), c.hz, 0.01f) << c.name;
    EXPECT_NEAR(noteHz(69), 440.0f, 1e-3f);
}

TEST(Synth, OscillatorsHaveTheirPitchAndLevel) {
    constexpr int rate = 32000;
    for (Wave w : {Wave::Sine, Wave::Triangle, Wave::Square, Wave::Saw}) {
        Samples s = tone(500, 0.5f, w, 0.5f, rate);
        EXPECT_EQ(s.size(), 16000u);
        EXPECT_NEAR(testaudio::frequency(s, rate), 500, 2) << static_cast<int>(w);
        // Allows peaks up to 0.575 for an amplitude of 0.5.
        EXPECT_LE(peak(s), 0.5f * 1.15f) << static_cast<int>(w);  // band-limiting overshoots a little
    }
    EXPECT_NEAR(rms(tone(500, 0.5f, Wave::Sine, 0.5f, rate)), testaudio::sineRms(0.5f), 1e-3f);
    // A square wave sits at plus or minus its amplitude, so its RMS is the amplitude itself, not
    // 0.354 as for the sine.
    EXPECT_NEAR(rms(tone(500, 0.5f, Wave::Square, 0.5f, rate)), 0.5f, 0.02f);
    EXPECT_NEAR(testaudio::frequency(pluck(330, 0.3f, 0.5f, rate), rate), 330, 3);
    EXPECT_NEAR(testaudio::frequency(fm(440, 1.0f, 0.0f, 0.3f, 0.5f, rate), rate), 440, 3);
    Samples g = glide(200, 800, 1.0f, Wave::Sine, 0.5f, rate);
    // The glide is exponential, a factor of 4 over 1 s. The first 1600 samples last 0.05 s, so
    // their mean pitch is that at 0.025 s, about 207 Hz; the last 1600 mirror this at about 773
    // Hz.
    EXPECT_NEAR(testaudio::frequency(g, rate, 0, 1600), 200 * std::pow(4.0f, 0.025f), 8);
    EXPECT_NEAR(testaudio::frequency(g, rate, 30400, 32000), 800 * std::pow(4.0f, -0.025f), 25);
}

TEST(Synth, FiltersPassTheirBandAndCutTheRest) {
    constexpr int rate = 32000;
    // Returns the filter's gain at one frequency: output level over input level. The first 4000
    // samples, 0.125 s, are left out so the filter's settling doesn't count.
    auto through = [&](float hz, auto filterFn) {
        Samples s = tone(hz, 0.5f, Wave::Sine, 0.5f, rate);
        filterFn(s);
        return rms(Samples(s.begin() + 4000, s.end())) / testaudio::sineRms(0.5f);
    };
    auto lp = [&](Samples& s) { lowPass(s, 1000, rate); };
    auto hp = [&](Samples& s) { highPass(s, 1000, rate); };
    auto bp = [&](Samples& s) { bandPass(s, 1000, 2.0f, rate); };
    EXPECT_GT(through(100, lp), 0.98f);
    EXPECT_LT(through(8000, lp), 0.03f);
    EXPECT_NEAR(through(1000, lp), 0.707f, 0.02f);  // -3 dB at the cutoff
    EXPECT_LT(through(100, hp), 0.02f);
    EXPECT_GT(through(8000, hp), 0.98f);
    EXPECT_GT(through(1000, bp), 0.97f);
    EXPECT_LT(through(100, bp), 0.1f);
}

TEST(Synth, EnvelopesAndMixing) {
    constexpr int rate = 1000;
    Samples one(1000, 1.0f);
    // Attack ends at sample 100 and decay reaches the sustain level 0.5 at 200. The release takes
    // the last 200 samples, inside the given length, so sample 900 is at half of 0.5.
    envelope(one, Envelope{0.1f, 0.1f, 0.5f, 0.2f}, rate);
    EXPECT_NEAR(one[50], 0.5f, 1e-3f);    // attack half-way
    EXPECT_NEAR(one[100], 1.0f, 1e-3f);   // peak
    EXPECT_NEAR(one[500], 0.5f, 1e-3f);   // sustain
    EXPECT_NEAR(one[900], 0.25f, 1e-2f);  // half-way through the release
    EXPECT_NEAR(one[999], 0.0f, 0.01f);

    Samples d(2000, 1.0f);
    // The time given is a half-life: 0.5 after 500 samples, 0.25 after 1000.
    decay(d, 0.5f, rate);
    EXPECT_NEAR(d[500], 0.5f, 1e-3f);
    EXPECT_NEAR(d[1000], 0.25f, 1e-3f);

    Samples dst(100, 0.0f);
    // Starts at sample 90 and needs 30, so the buffer grows from 100 to 120.
    mix(dst, Samples(30, 1.0f), 0.09f, 0.5f, rate);  // runs past the end: grows
    EXPECT_EQ(dst.size(), 120u);
    EXPECT_FLOAT_EQ(dst[95], 0.5f);
    Samples loop(100, 0.0f);
    // The same 30 samples fill 90 to 99 and then 0 to 19, so sample 10 is set, sample 30 is
    // untouched and the loop keeps its length.
    mixLooped(loop, Samples(30, 1.0f), 0.09f, 1.0f, rate);  // wraps to the start
    EXPECT_EQ(loop.size(), 100u);
    EXPECT_FLOAT_EQ(loop[95], 1.0f);
    EXPECT_FLOAT_EQ(loop[10], 1.0f);
    EXPECT_FLOAT_EQ(loop[30], 0.0f);
}

TEST(Synth, ClipsClampAndRepeatForASeed) {
    // Full scale is 32767 both ways, so -3 clamps to -32767, not -32768. NaN becomes silence, and
    // 0.5 * 32767 = 16383.5 rounds up to 16384.
    AudioClipPtr c = toClip("loud", {0.0f, 2.0f, -3.0f, NAN, 0.5f}, 8000);
    ASSERT_EQ(c->sampleCount(), 5);
    EXPECT_EQ(c->samples()[1], 32767);
    EXPECT_EQ(c->samples()[2], -32767);
    EXPECT_EQ(c->samples()[3], 0);
    EXPECT_EQ(c->samples()[4], 16384);
    EXPECT_FLOAT_EQ(c->length(), 5.0f / 8000.0f);
    // The second argument is the seed: equal seeds must repeat the noise exactly, different ones
    // must not.
    EXPECT_EQ(noise(0.1f, 7, 1.0f, 8000), noise(0.1f, 7, 1.0f, 8000));
    EXPECT_NE(noise(0.1f, 7, 1.0f, 8000), noise(0.1f, 8, 1.0f, 8000));
}

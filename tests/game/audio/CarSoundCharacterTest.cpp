// The synthesized car sounds sound like what they are: where their energy lies in frequency and
// how it moves in time, not only how loud they are.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/audio/GameSounds.h"

using eng::AudioClip;
using taxi::GameSounds;

namespace {
constexpr double kPi = 3.141592653589793;

// Power at one frequency over [from, from + n) samples (Goertzel), normalised to the window.
double powerAt(const AudioClip& c, double hz, size_t from, size_t n) {
    const auto& s = c.samples();
    n = std::min(n, s.size() - std::min(from, s.size()));
    const double w = 2 * kPi * hz / c.sampleRate();
    const double k = 2 * std::cos(w);
    double a = 0, b = 0;
    for (size_t i = 0; i < n; ++i) {
        double win = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n));
        double x = s[from + i] / 32768.0 * win;
        double y = x + k * a - b;
        b = a;
        a = y;
    }
    return (a * a + b * b - k * a * b) / (static_cast<double>(n) * n);
}

// Share of the power in a band, from a scan of steps across 40 Hz..12 kHz.
double bandShare(const AudioClip& c, double lo, double hi, size_t from, size_t n) {
    double in = 0, all = 0;
    for (double hz = 40; hz < 12000; hz *= 1.03) {
        double p = powerAt(c, hz, from, n);
        all += p;
        if (hz >= lo && hz <= hi) in += p;
    }
    return all > 0 ? in / all : 0;
}

// Frequency of the strongest component in [lo, hi].
double peakHz(const AudioClip& c, double lo, double hi, size_t from, size_t n) {
    double best = lo, bestP = -1;
    for (double hz = lo; hz <= hi; hz += 2) {
        double p = powerAt(c, hz, from, n);
        if (p > bestP) {
            bestP = p;
            best = hz;
        }
    }
    return best;
}

double rmsOver(const AudioClip& c, double t0, double t1) {
    const auto& s = c.samples();
    size_t a = static_cast<size_t>(t0 * c.sampleRate()),
           b = std::min(s.size(), static_cast<size_t>(t1 * c.sampleRate()));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(s[i]) * s[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) / 32768.0 : 0;
}
}  // namespace

TEST(CarSoundSpectra, EnginesAreLowRumblesThatRiseWithRevs) {
    const GameSounds& g = GameSounds::shared();
    const size_t n = 8192;
    struct Case {
        const AudioClip* clip;
        double firingHz;  // the fundamental: the cylinders' firing rate
        double lowShare;  // at least this much of the power below 1.5 kHz
    };
    const Case cases[] = {
        {g.engineIdle.get(), 32, 0.8}, {g.engineGas.get(), 55, 0.7}, {g.engineHighRev.get(), 90, 0.5}};
    double lastBrightness = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip->name());
        EXPECT_NEAR(peakHz(*c.clip, 20, 150, 0, n), c.firingHz, 4);
        EXPECT_GT(bandShare(*c.clip, 40, 1500, 0, n), c.lowShare);
        // Each layer is brighter than the one below it.
        double bright = bandShare(*c.clip, 1000, 6000, 0, n);
        EXPECT_GT(bright, lastBrightness);
        lastBrightness = bright;
    }
}

TEST(CarSoundSpectra, ScreechIsAHighSqueal) {
    const AudioClip& s = *GameSounds::shared().brakeScreech;
    EXPECT_NEAR(peakHz(s, 1000, 5000, 0, 8192), 2400, 80);
    EXPECT_GT(bandShare(s, 1800, 6000, 0, 8192), 0.7);
}

TEST(CarSoundSpectra, SirenWailsUpAndDownBetween600And1300Hz) {
    const AudioClip& s = *GameSounds::shared().siren;
    const int rate = s.sampleRate();
    const size_t n = 2048;  // 64 ms windows
    // Low at the start of its 2 s cycle, high half way, low again at the end.
    const double start = peakHz(s, 400, 1600, 0, n);
    const double middle = peakHz(s, 400, 1600, static_cast<size_t>(0.97 * rate), n);
    const double late = peakHz(s, 400, 1600, static_cast<size_t>(1.9 * rate), n);
    EXPECT_NEAR(start, 610, 40);
    EXPECT_NEAR(middle, 1290, 40);
    EXPECT_LT(late, 700);
}

TEST(CarSoundSpectra, HornIsTwoSteadyTonesAndCrashesAreStruckThumps) {
    const GameSounds& g = GameSounds::shared();
    const AudioClip& horn = *g.horn;
    const size_t n = 8192;
    const size_t from = static_cast<size_t>(0.05 * horn.sampleRate());
    // The two notes of the chord stand far above the space between them.
    double between = powerAt(horn, 470, from, n);
    EXPECT_GT(powerAt(horn, 415, from, n), 20 * between);
    EXPECT_GT(powerAt(horn, 523, from, n), 20 * between);
    EXPECT_GT(rmsOver(horn, 0.1, 0.4), 0.8 * rmsOver(horn, 0.02, 0.1));  // held, not struck

    for (const eng::AudioClipPtr& c : g.crashes) {
        SCOPED_TRACE(c->name());
        // Struck: loudest at once, a tenth of that within half a second.
        EXPECT_GT(rmsOver(*c, 0.0, 0.05), 10 * rmsOver(*c, 0.4, 0.5));
        // A body blow: the thump carries the weight.
        EXPECT_GT(bandShare(*c, 40, 400, 0, 4096), 0.1);
    }
}

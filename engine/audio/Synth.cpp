// Synthesis helpers: band-limited oscillators, additive plucks, FM, RBJ biquads, mixing.
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Random.h"

namespace eng::synth {

namespace {
// Builds mono float buffers from a few numbers, then shapes, filters and mixes them in place until
// toClip hands them to AudioClip. Sources get their length from sampleCount; steady sines take the
// quick path through rotateSine, while other shapes run a phase in cycles through waveAt or the
// same formulas written out. The filters share Biquad, whose coefficients design computes. Nothing
// is remembered between calls, so a sound has to be filtered or enveloped as one whole buffer, not
// piece by piece.
constexpr double kTwoPi = 6.283185307179586;

int safeRate(int rate) { return std::max(rate, 1); }

// The fractional part, without a libm call in the hot loops (plain x86-64 has no rounding op).
inline double wrap01(double p) {
    // The cast cuts toward zero, so a negative p needs one more step down: -0.25 gives k = 0, then
    // -1, and the result is 0.75.
    double k = static_cast<double>(static_cast<long long>(p));
    if (k > p) k -= 1.0;
    return p - k;
}

// sin(2 pi p) for p in cycles: range reduction to a quarter wave and a Taylor polynomial
// (error below 1e-9, far under 16-bit resolution) at a fraction of the cost of std::sin.
double sinCycles(double p) {
    p = wrap01(p);
    // Folds the cycle onto -0.25..0.25, where the polynomial is accurate. sin(pi - x) equals
    // sin(x), so p = 0.4 becomes 0.1.
    if (p >= 0.5) p -= 1.0;
    if (p > 0.25)
        p = 0.5 - p;
    else if (p < -0.25)
        p = -0.5 - p;
    double x = kTwoPi * p, x2 = x * x;
    return x * (1.0 +
                x2 * (-1.0 / 6 +
                      x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880 + x2 * (-1.0 / 39916800))))));
}

// Smooths the jump of a saw or square over one sample (polyBLEP), which removes most aliasing.
double polyBlep(double t, double dt) {
    // t is the phase and dt the phase step per sample. The correction runs from -1 to 0 just after
    // the wrap and from 0 to 1 just before it; a saw at phase 0 thus gives -1 - (-1) = 0, the
    // middle of its jump. A step of 0 never jumps.
    if (dt <= 0.0) return 0.0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double waveAt(Wave w, double phase, double dt) {
    switch (w) {
        case Wave::Sine:
            return sinCycles(phase);
        case Wave::Triangle:
            // Starts at its peak: phase 0 gives 1, phase 0.5 gives -1. It has corners but no
            // jumps, so it needs no polyBlep.
            return 4.0 * std::fabs(phase - 0.5) - 1.0;
        case Wave::Saw:
            return 2.0 * phase - 1.0 - polyBlep(phase, dt);
        case Wave::Square: {
            double v = phase < 0.5 ? 1.0 : -1.0;
            // The square jumps up at phase 0 and down at 0.5, so the second correction is shifted
            // by half a cycle and has the opposite sign.
            return v + polyBlep(phase, dt) - polyBlep(std::fmod(phase + 0.5, 1.0), dt);
        }
    }
    return 0.0;
}

// An oscillator whose frequency may change every sample.
template <class HzAt>
Samples oscillate(int n, Wave w, float amp, int rate, HzAt hzAt) {
    Samples out(static_cast<size_t>(std::max(n, 0)));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        // Half a cycle per sample is the highest pitch a rate can carry; anything above is held
        // there. The limit also keeps the two ranges in polyBlep from overlapping.
        double dt = std::clamp(hzAt(i) / rate, 0.0, 0.5);
        out[static_cast<size_t>(i)] = static_cast<float>(amp * waveAt(w, phase, dt));
        phase += dt;
        phase = wrap01(phase);
    }
    return out;
}

// A steady oscillator: one tight loop per wave shape.
Samples oscillateSteady(int n, Wave w, float amp, int rate, double hz) {
    Samples out(static_cast<size_t>(std::max(n, 0)));
    double dt = std::clamp(hz / rate, 0.0, 0.5), phase = 0.0, a = amp;
    auto advance = [&] {
        phase += dt;
        // One subtraction is enough because dt is at most 0.5.
        if (phase >= 1.0) phase -= 1.0;
    };
    switch (w) {
        case Wave::Sine:
        case Wave::Triangle:
            for (float& v : out) {
                v = static_cast<float>(a * waveAt(w, phase, dt));
                advance();
            }
            break;
        case Wave::Saw:
            for (float& v : out) {
                v = static_cast<float>(a * (2.0 * phase - 1.0 - polyBlep(phase, dt)));
                advance();
            }
            break;
        case Wave::Square:
            for (float& v : out) {
                double half = phase + 0.5;
                if (half >= 1.0) half -= 1.0;
                v = static_cast<float>(
                    a * ((phase < 0.5 ? 1.0 : -1.0) + polyBlep(phase, dt) - polyBlep(half, dt)));
                advance();
            }
            break;
    }
    return out;
}

// A steady sine by rotation (no sin() per sample): adds amp * level(i) * sin(2 pi f i / rate + phase)
// into out, with level multiplied by levelStep every sample.
void rotateSine(Samples& out, double hz, double phase, double amp, double levelStep, int rate) {
    double w = kTwoPi * hz / rate;
    // (x, y) is a point on the unit circle, turned by w each sample, so cos and sin are needed
    // only before the loop. y is the sine that gets added.
    double c = std::cos(w), s = std::sin(w);
    double x = std::cos(kTwoPi * phase), y = std::sin(kTwoPi * phase);
    double level = amp;
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] += static_cast<float>(level * y);
        // Kept apart until y is done: both new coordinates must come from the old x, or the point
        // would leave the circle.
        double nx = x * c - y * s;
        y = x * s + y * c;
        x = nx;
        level *= levelStep;
    }
}

struct Biquad {
    // The defaults pass the input through unchanged. The coefficients are already divided by a0,
    // so run needs no division; x1..y2 hold the last two inputs and outputs.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float run(float x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return static_cast<float>(y);
    }
};

enum class FilterKind { Low, High, Band };

void design(Biquad& f, FilterKind kind, double hz, double q, int rate) {
    // At 0 Hz or half the rate sin(w0) would be 0, and the filter would ring without dying away.
    // The floor on q keeps the division for alpha finite.
    hz = std::clamp(hz, 10.0, 0.49 * rate);
    q = std::max(q, 0.05);
    double w0 = kTwoPi * hz / rate;
    double c = std::cos(w0);
    double alpha = std::sin(w0) / (2.0 * q);
    double a0 = 1.0 + alpha;
    double b0, b1, b2;
    switch (kind) {
        case FilterKind::Low:
            // b0 + b1 + b2 equals the denominator's sum at 0 Hz, 2(1 - c), so the lowest
            // frequencies pass at gain 1. The high-pass mirrors this at half the rate.
            b0 = (1.0 - c) / 2.0;
            b1 = 1.0 - c;
            b2 = b0;
            break;
        case FilterKind::High:
            b0 = (1.0 + c) / 2.0;
            b1 = -(1.0 + c);
            b2 = b0;
            break;
        default:
            // The gain at the centre is 1 for every q, so a higher q narrows the band without
            // boosting it.
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;
    }
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
}

void filter(Samples& s, FilterKind kind, float hz, float q, int rate) {
    Biquad f;
    design(f, kind, hz, q, safeRate(rate));
    for (float& v : s) v = f.run(v);
}
}  // namespace

float noteHz(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

float noteHz(std::string_view name) {
    if (name.empty()) return 0.0f;
    // Semitones above C, because octave numbers change at C and not at A.
    static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return 0.0f;
    int semitone = kSteps[letter - 'A'];
    size_t i = 1;
    if (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
        // May step outside 0..11, which the sum at the end absorbs: Cb4 gives 60 - 1 = 59, the
        // same as B3.
        semitone += name[i] == '#' ? 1 : -1;
        ++i;
    }
    if (i >= name.size()) return 0.0f;
    bool negative = name[i] == '-';
    if (negative) ++i;
    if (i >= name.size()) return 0.0f;
    int octave = 0;
    for (; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0.0f;
        octave = octave * 10 + (name[i] - '0');
        // Tested after each digit, so a long run of digits cannot overflow octave.
        if (octave > 10) return 0.0f;
    }
    if (negative) octave = -octave;
    // C-1 is MIDI 0, hence the + 1: C#5 gives 6 * 12 + 1 = 73, about 554.4 Hz.
    return noteHz((octave + 1) * 12 + semitone);
}

int sampleCount(float seconds, int rate) {
    // Written as a negated test so that NaN also gives 0.
    if (!(seconds > 0.0f)) return 0;
    return static_cast<int>(std::lround(static_cast<double>(seconds) * safeRate(rate)));
}

void addSine(Samples& s, float hz, float phase, float amp, int rate) {
    rate = safeRate(rate);
    // Out-of-range pitches leave s as it was; at or above half the rate a sine would fold back to
    // a lower, wrong pitch.
    if (hz > 0.0f && hz < 0.5f * rate) rotateSine(s, hz, phase, amp, 1.0, rate);
}

Samples silence(float seconds, int rate) {
    return Samples(static_cast<size_t>(sampleCount(seconds, rate)), 0.0f);
}

Samples tone(float hz, float seconds, Wave wave, float amp, int rate) {
    rate = safeRate(rate);
    int n = sampleCount(seconds, rate);
    // A sine outside this range goes to oscillateSteady, where the clamped step (0 or 0.5) lands
    // only on zeros of the sine: the result is silence of the full length.
    if (wave == Wave::Sine && hz > 0.0f && hz < 0.5f * rate) {
        Samples out(static_cast<size_t>(n), 0.0f);
        rotateSine(out, hz, 0.0, amp, 1.0, rate);
        return out;
    }
    return oscillateSteady(n, wave, amp, rate, hz);
}

Samples glide(float hz0, float hz1, float seconds, Wave wave, float amp, int rate) {
    rate = safeRate(rate);
    int n = sampleCount(seconds, rate);
    // The ratio b / a needs positive ends, so both are raised to at least 1 Hz.
    double a = std::max(hz0, 1.0f), b = std::max(hz1, 1.0f);
    return oscillate(n, wave, amp, rate, [=](int i) {
        // Equal times give equal ratios: 200 to 800 Hz passes 400 Hz halfway. Dividing by n - 1
        // puts the last sample exactly on the end pitch, and a single sample stays at the start
        // pitch.
        return a * std::pow(b / a, n > 1 ? static_cast<double>(i) / (n - 1) : 0.0);
    });
}

Samples chord(const std::vector<float>& hz, float seconds, Wave wave, float amp, int rate,
              float detuneCents) {
    rate = safeRate(rate);
    Samples out(static_cast<size_t>(sampleCount(seconds, rate)), 0.0f);
    if (hz.empty()) return out;
    bool spread = detuneCents != 0.0f;
    // Shares amp among all oscillators, since their peaks can coincide: three detuned notes at 0.6
    // get 0.1 each.
    float each = amp / static_cast<float>(hz.size() * (spread ? 2 : 1));
    for (float f : hz) {
        if (!spread) {
            mix(out, tone(f, seconds, wave, each, rate), 0.0f, 1.0f, rate);
            continue;
        }
        // 1200 cents make an octave. One oscillator goes up by detuneCents and the other down, so
        // the pair lies twice that far apart.
        float r = std::pow(2.0f, detuneCents / 1200.0f);
        mix(out, tone(f * r, seconds, wave, each, rate), 0.0f, 1.0f, rate);
        mix(out, tone(f / r, seconds, wave, each, rate), 0.0f, 1.0f, rate);
    }
    return out;
}

Samples noise(float seconds, uint32_t seed, float amp, int rate) {
    Samples out(static_cast<size_t>(sampleCount(seconds, rate)));
    Random r(seed);
    for (float& v : out) v = amp * (2.0f * r.value() - 1.0f);
    return out;
}

Samples fm(float carrierHz, float ratio, float index, float seconds, float amp, int rate,
           float indexHalfLife) {
    rate = safeRate(rate);
    int n = sampleCount(seconds, rate);
    Samples out(static_cast<size_t>(n));
    double pc = 0.0, pm = 0.0;
    double dc = static_cast<double>(carrierHz) / rate, dm = static_cast<double>(carrierHz) * ratio / rate;
    double idx = index;
    double idxStep =
        indexHalfLife > 0.0f ? std::pow(0.5, 1.0 / (static_cast<double>(indexHalfLife) * rate)) : 1.0;
    for (int i = 0; i < n; ++i) {
        // The index is a swing in radians, while sinCycles takes cycles, hence the division.
        out[static_cast<size_t>(i)] = static_cast<float>(amp * sinCycles(pc + idx / kTwoPi * sinCycles(pm)));
        idx *= idxStep;
        pc += dc;
        if (pc >= 1.0) pc -= 1.0;
        pm += dm;
        if (pm >= 1.0) pm -= 1.0;
    }
    return out;
}

Samples pluck(float hz, float seconds, float amp, int rate, float halfLife, int harmonics) {
    rate = safeRate(rate);
    int n = sampleCount(seconds, rate);
    Samples out(static_cast<size_t>(n), 0.0f);
    double norm = 0.0;
    for (int k = 1; k <= harmonics; ++k) norm += 1.0 / k;
    for (int k = 1; k <= harmonics; ++k) {
        double f = static_cast<double>(hz) * k;
        if (f >= 0.45 * rate) break;
        // The levels fall as 1/k and add up to 1.6 * amp; two harmonics get about 1.07 and 0.53
        // times amp. norm also counts harmonics dropped for being too high, so the remaining ones
        // are not raised to make up for them.
        double a = amp / (k * norm) * 1.6;
        // The third harmonic fades 2.4 times as fast as the first. The floor of 1 ms keeps a zero
        // halfLife from dividing by zero.
        double life = std::max(1e-3, static_cast<double>(halfLife) / (1.0 + 0.7 * (k - 1)));
        rotateSine(out, f, 0.0, a, std::pow(0.5, 1.0 / (life * rate)), rate);
    }
    fadeIn(out, 0.002f, rate);  // no click at the start
    return out;
}

void envelope(Samples& s, const Envelope& e, int rate) {
    rate = safeRate(rate);
    double n = static_cast<double>(s.size());
    double a = std::max(0.0f, e.attack) * rate, d = std::max(0.0f, e.decay) * rate;
    // A release longer than the buffer is cut to its length, so the fade still starts from the
    // full level.
    double r = std::min(static_cast<double>(std::max(0.0f, e.release)) * rate, n);
    double sus = std::clamp(e.sustain, 0.0f, 1.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        double x = static_cast<double>(i), g;
        // With no attack or decay the matching test is never true, so neither division meets a
        // zero.
        if (x < a)
            g = x / a;
        else if (x < a + d)
            g = 1.0 - (1.0 - sus) * (x - a) / d;
        else
            g = sus;
        double fromEnd = n - x;
        // Multiplies whatever stage is running, so a short buffer may release during its attack.
        // With r = 10 the last sample is scaled by 0.1, not 0.
        if (r > 0.0 && fromEnd < r) g *= fromEnd / r;
        s[i] = static_cast<float>(s[i] * g);
    }
}

void decay(Samples& s, float halfLife, int rate) {
    if (!(halfLife > 0.0f)) return;
    double step = std::pow(0.5, 1.0 / (static_cast<double>(halfLife) * safeRate(rate))), g = 1.0;
    for (float& v : s) {
        v = static_cast<float>(v * g);
        g *= step;
    }
}

void fadeIn(Samples& s, float seconds, int rate) {
    size_t n = std::min(s.size(), static_cast<size_t>(sampleCount(seconds, rate)));
    for (size_t i = 0; i < n; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void fadeOut(Samples& s, float seconds, int rate) {
    size_t n = std::min(s.size(), static_cast<size_t>(sampleCount(seconds, rate)));
    // Counts back from the end, so the very last sample becomes exactly 0.
    for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

void tremolo(Samples& s, float hz, float depth, int rate) {
    rate = safeRate(rate);
    depth = std::clamp(depth, 0.0f, 1.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        // w stays within 0..1, so the wobble only lowers the level, between 1 - depth and 1, and
        // starts midway.
        double w = 0.5 + 0.5 * sinCycles(hz * static_cast<double>(i) / rate);
        s[i] = static_cast<float>(s[i] * (1.0 - depth * w));
    }
}

void lowPass(Samples& s, float cutoffHz, int rate, float q) { filter(s, FilterKind::Low, cutoffHz, q, rate); }
void highPass(Samples& s, float cutoffHz, int rate, float q) {
    filter(s, FilterKind::High, cutoffHz, q, rate);
}
void bandPass(Samples& s, float centreHz, float q, int rate) {
    filter(s, FilterKind::Band, centreHz, q, rate);
}

void bandPassSweep(Samples& s, float hz0, float hz1, float q, int rate) {
    rate = safeRate(rate);
    Biquad f;
    double a = std::max(hz0, 10.0f), b = std::max(hz1, 10.0f);
    size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        // New coefficients cost a pow, sin and cos, so they are made once per 32 samples. Index 0
        // is included because a fresh Biquad filters nothing.
        if (i % 32 == 0) {
            Biquad next;
            design(next, FilterKind::Band,
                   a * std::pow(b / a, n > 1 ? static_cast<double>(i) / (n - 1) : 0.0), q, rate);
            next.x1 = f.x1, next.x2 = f.x2, next.y1 = f.y1, next.y2 = f.y2;  // keep the state: no clicks
            f = next;
        }
        s[i] = f.run(s[i]);
    }
}

void mix(Samples& dst, const Samples& src, float atSeconds, float g, int rate) {
    size_t at = static_cast<size_t>(sampleCount(std::max(0.0f, atSeconds), rate));
    // Only ever grows: 50 samples placed at 80 in a buffer of 100 make it 130 long.
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * g;
}

void mixLooped(Samples& dst, const Samples& src, float atSeconds, float g, int rate) {
    // An empty loop has nowhere to wrap to, and the % below would divide by zero.
    if (dst.empty()) return;
    size_t n = dst.size();
    size_t at = static_cast<size_t>(sampleCount(std::max(0.0f, atSeconds), rate)) % n;
    for (size_t i = 0; i < src.size();) {
        // Copies up to the end of dst, then goes on from its start, as often as src needs: 50
        // samples at 80 in a loop of 100 fill 80..99, then 0..29.
        size_t span = std::min(src.size() - i, n - at);
        for (size_t k = 0; k < span; ++k) dst[at + k] += src[i + k] * g;
        i += span;
        at = 0;
    }
}

void gain(Samples& s, float g) {
    for (float& v : s) v *= g;
}

float peak(const Samples& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

float rms(const Samples& s) {
    if (s.empty()) return 0.0f;
    double sum = 0.0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

void normalize(Samples& s, float peakLevel) {
    float p = peak(s);
    if (p > 0.0f) gain(s, peakLevel / p);
}

void softClip(Samples& s) {
    // Quiet samples hardly change (0.1 gives 0.0997), while 1.0 comes down to about 0.76.
    for (float& v : s) v = std::tanh(v);
}

AudioClipPtr toClip(std::string name, const Samples& s, int rate) {
    return AudioClip::fromFloats(std::move(name), s, rate);
}

}  // namespace eng::synth

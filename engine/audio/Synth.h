// Sound synthesis helpers for the clips the game makes at start-up (it ships no sound files):
// oscillators, noise, envelopes, filters, chords and mixing on float buffers, then toClip().
//   auto s = synth::pluck(synth::noteHz("E5"), 0.4f, 0.5f, rate);  synth::lowPass(s, 3000, rate);
// Buffers are mono float samples, nominally -1..1; every function takes the sample rate in Hz.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng::synth {

using Samples = std::vector<float>;

enum class Wave { Sine, Triangle, Square, Saw };

// Equal temperament, A4 (MIDI 69) = 440 Hz.
float noteHz(int midi);
// "A4", "C#5", "Eb3"; 0 for text that is not a note.
float noteHz(std::string_view name);
int sampleCount(float seconds, int rate);

Samples silence(float seconds, int rate);

// --- sources (phase-continuous; square and saw are band-limited) ---
Samples tone(float hz, float seconds, Wave wave, float amp, int rate);
// Pitch glide from hz0 to hz1 (exponential, so it sounds even).
Samples glide(float hz0, float hz1, float seconds, Wave wave, float amp, int rate);
// Several tones at once; amp is the level of the whole chord. detuneCents spreads each note over
// two slightly detuned oscillators for a fuller sound.
Samples chord(const std::vector<float>& hz, float seconds, Wave wave, float amp, int rate,
              float detuneCents = 0.0f);
// White noise, repeatable for a seed.
Samples noise(float seconds, uint32_t seed, float amp, int rate);
// Adds a steady sine (phase in cycles, 0..1) to what is already in s.
void addSine(Samples& s, float hz, float phase, float amp, int rate);
// Two-operator FM: bells and electric pianos. The modulation index decays with indexHalfLife
// (seconds; 0 keeps it constant).
Samples fm(float carrierHz, float ratio, float index, float seconds, float amp, int rate,
           float indexHalfLife = 0.0f);
// A plucked string: harmonics that fade, the higher ones faster. halfLife: of the fundamental.
Samples pluck(float hz, float seconds, float amp, int rate, float halfLife = 0.3f, int harmonics = 8);

// --- shaping ---
struct Envelope {
    float attack = 0.005f;  // seconds to full level
    float decay = 0.1f;     // seconds down to the sustain level
    float sustain = 0.7f;   // 0..1
    float release = 0.1f;   // seconds of fade at the very end of the buffer
};
void envelope(Samples& s, const Envelope& e, int rate);
// Exponential fade: the level halves every halfLife seconds.
void decay(Samples& s, float halfLife, int rate);
void fadeIn(Samples& s, float seconds, int rate);
void fadeOut(Samples& s, float seconds, int rate);
// Amplitude wobble: depth 0..1 at hz.
void tremolo(Samples& s, float hz, float depth, int rate);

// --- filters (second-order, RBJ cookbook) ---
void lowPass(Samples& s, float cutoffHz, int rate, float q = 0.7071f);
void highPass(Samples& s, float cutoffHz, int rate, float q = 0.7071f);
void bandPass(Samples& s, float centreHz, float q, int rate);
// Band-pass whose centre moves exponentially from hz0 to hz1 over the buffer (whooshes).
void bandPassSweep(Samples& s, float hz0, float hz1, float q, int rate);

// --- mixing ---
// Adds src into dst starting at atSeconds, growing dst when needed.
void mix(Samples& dst, const Samples& src, float atSeconds, float gain, int rate);
// Same, but what runs past the end of dst wraps to its start: seamless loops.
void mixLooped(Samples& dst, const Samples& src, float atSeconds, float gain, int rate);
void gain(Samples& s, float g);
// Scales so that the loudest sample is at peakLevel (a silent buffer stays silent).
void normalize(Samples& s, float peakLevel);
// Gentle saturation that keeps samples inside -1..1 without hard clipping.
void softClip(Samples& s);
float peak(const Samples& s);
float rms(const Samples& s);

AudioClipPtr toClip(std::string name, const Samples& s, int rate);

}  // namespace eng::synth

// The game's synthesized sounds. Music is written as notes on a beat grid and mixed into a loop
// whose tails wrap to the start, so every loop is seamless; engine and siren loops use whole
// numbers of cycles for the same reason.
#include "game/audio/GameSounds.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/audio/Synth.h"
#include "engine/core/Random.h"
#include "engine/core/WorkerThreads.h"

namespace taxi {

using eng::AudioClipPtr;
using namespace eng::synth;
using Type = SoundManager::SoundType;

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct NoteEvent {
    float beat;   // start, in beats from the loop start
    float beats;  // length
    const char* note;
};

// A loop on a beat grid.
class Song {
public:
    // The buffer is sized once for the whole loop, in bars of four beats: 96 bpm makes a beat
    // 0.625 s, so 8 bars are 20 s. Nothing added later makes it longer; a tail past the end lands
    // at the start.
    Song(int rate, float bpm, int bars)
        : rate_(rate), beat_(60.0f / bpm), mix_(silence(bars * 4 * beat_, rate)) {}
    float beatSeconds() const { return beat_; }
    int rate() const { return rate_; }
    void add(const Samples& s, float atBeat, float gain) { mixLooped(mix_, s, atBeat * beat_, gain, rate_); }
    // Works on the mix in place, so call it once, after the last add. A second call would saturate
    // the already finished track again.
    Samples finish(float peakLevel) {
        // Gentle saturation only on the loudest moments, then a common level for all tracks.
        normalize(mix_, 1.2f);
        // The peak was just raised to 1.2, above full scale, so the loudest moments are the ones
        // that get bent. Clipping changes the peak, which is why the level is set again
        // afterwards.
        softClip(mix_);
        normalize(mix_, peakLevel);
        return mix_;
    }

private:
    int rate_;
    // Must stay declared before mix_: members are initialised in declaration order, and the length
    // of mix_ is worked out from beat_.
    float beat_;
    Samples mix_;
};

std::vector<float> hzOf(std::initializer_list<const char*> notes) {
    std::vector<float> out;
    for (const char* n : notes) out.push_back(noteHz(n));
    return out;
}

// --- instruments ---

Samples pad(const std::vector<float>& hz, float seconds, int rate, float brightness = 1400.0f) {
    // The extra 0.4 s lets a chord ring on into the next one. A caller passing one bar gets a
    // sample longer than the bar, and Song::add wraps the surplus of the last bar to the loop
    // start.
    Samples s = chord(hz, seconds + 0.4f, Wave::Saw, 0.9f, rate, 7.0f);
    Samples warm = chord(hz, seconds + 0.4f, Wave::Triangle, 0.6f, rate);
    mix(s, warm, 0.0f, 1.0f, rate);
    lowPass(s, brightness, rate);
    envelope(s, Envelope{0.25f, 0.4f, 0.75f, 0.5f}, rate);
    return s;
}

Samples bass(float hz, float seconds, int rate) {
    Samples s = tone(hz, seconds + 0.05f, Wave::Triangle, 0.8f, rate);
    mix(s, tone(hz, seconds + 0.05f, Wave::Sine, 0.5f, rate), 0.0f, 1.0f, rate);
    // A faint saw an octave up gives the low note some edge; the low-pass that follows keeps its
    // upper harmonics from sounding harsh.
    mix(s, tone(hz * 2, seconds + 0.05f, Wave::Saw, 0.12f, rate), 0.0f, 1.0f, rate);
    lowPass(s, 700, rate);
    envelope(s, Envelope{0.006f, 0.12f, 0.7f, 0.06f}, rate);
    return s;
}

// A soft electric-piano bell.
Samples bell(float hz, float seconds, int rate) {
    Samples s = fm(hz, 1.0f, 1.8f, seconds + 0.6f, 0.6f, rate, 0.18f);
    mix(s, fm(hz * 2, 3.5f, 0.6f, seconds + 0.6f, 0.12f, rate, 0.05f), 0.0f, 1.0f, rate);
    envelope(s, Envelope{0.004f, 0.3f, 0.5f, 0.45f}, rate);
    decay(s, 0.9f, rate);
    return s;
}

Samples lead(float hz, float seconds, int rate) {
    Samples s = tone(hz, seconds + 0.08f, Wave::Square, 0.35f, rate);
    // The second oscillator is detuned by 0.4 %, so the two drift in and out of phase: at 440 Hz
    // it runs at 441.76 Hz, a slow beat of about 1.8 per second.
    mix(s, tone(hz * 1.004f, seconds + 0.08f, Wave::Saw, 0.25f, rate), 0.0f, 1.0f, rate);
    lowPass(s, 2600, rate);
    envelope(s, Envelope{0.01f, 0.1f, 0.6f, 0.08f}, rate);
    return s;
}

Samples kick(int rate) {
    Samples s = glide(160, 45, 0.3f, Wave::Sine, 1.0f, rate);
    decay(s, 0.07f, rate);
    Samples click = noise(0.01f, 11, 0.3f, rate);
    lowPass(click, 3000, rate);
    mix(s, click, 0.0f, 1.0f, rate);
    // The buffer stops at a fixed length whether or not the decay has reached silence, so the fade
    // brings the end to zero and avoids a click. The snare and hat end the same way.
    fadeOut(s, 0.02f, rate);
    return s;
}

Samples snare(int rate, uint32_t seed) {
    Samples s = noise(0.22f, seed, 0.8f, rate);
    bandPass(s, 2200, 0.7f, rate);
    decay(s, 0.045f, rate);
    Samples body = tone(190, 0.12f, Wave::Sine, 0.6f, rate);
    decay(body, 0.03f, rate);
    mix(s, body, 0.0f, 1.0f, rate);
    fadeOut(s, 0.02f, rate);
    return s;
}

Samples hat(int rate, uint32_t seed, float length) {
    Samples s = noise(length, seed, 0.5f, rate);
    highPass(s, 7000, rate);
    // The decay follows the length, so a longer hat also rings longer: 0.09 s decays with 0.0225,
    // 0.05 s with 0.0125.
    decay(s, length * 0.25f, rate);
    fadeOut(s, 0.005f, rate);
    return s;
}

// Turns each note's start and length from beats into the loop's time. Any instrument taking a
// frequency, seconds and a rate can be the voice; bell and lead are used here. The tails that
// voices add beyond the written length may overlap the next note.
void melody(Song& song, std::initializer_list<NoteEvent> notes, float gain,
            Samples (*voice)(float, float, int)) {
    for (const NoteEvent& n : notes)
        song.add(voice(noteHz(n.note), n.beats * song.beatSeconds(), song.rate()), n.beat, gain);
}

// --- music ---

Samples menuMusic(int rate) {
    // Relaxed, 96 bpm: Cmaj7 - Am7 - Fmaj7 - G, twice, with a bell melody.
    Song song(rate, 96.0f, 8);
    // Every chord needs four notes, because the arpeggio below indexes them with pattern values
    // from 0 to 3.
    const std::vector<std::vector<float>> chords = {
        hzOf({"C3", "E3", "G3", "B3"}), hzOf({"A2", "C3", "E3", "G3"}), hzOf({"F2", "A2", "C3", "E3"}),
        hzOf({"G2", "B2", "D3", "G3"})};
    const char* roots[4] = {"C2", "A1", "F1", "G1"};
    const char* fifths[4] = {"G2", "E2", "C2", "D2"};
    float bar = 4 * song.beatSeconds();
    std::vector<Samples> pads;
    // Each chord's pad is rendered once and placed twice, in bars b and b + 4, which saves half of
    // the synthesis.
    for (const auto& c : chords) pads.push_back(pad(c, bar, rate));
    for (int b = 0; b < 8; ++b) {
        int c = b % 4;
        song.add(pads[static_cast<size_t>(c)], b * 4.0f, 0.30f);
        // The root falls on beat 1 of the bar and the fifth on beat 3. Each lasts 1.5 beats,
        // leaving a short gap before the next bass note.
        song.add(bass(noteHz(roots[c]), 1.5f * song.beatSeconds(), rate), b * 4.0f, 0.55f);
        song.add(bass(noteHz(fifths[c]), 1.5f * song.beatSeconds(), rate), b * 4.0f + 2.0f, 0.45f);
        // Soft plucked arpeggio an octave up, in eighths.
        static const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
        for (int e = 0; e < 8; ++e) {
            float hz = chords[c][static_cast<size_t>(pattern[e])] * 2.0f;
            song.add(pluck(hz, 0.6f, 0.5f, rate, 0.18f, 6), b * 4.0f + e * 0.5f, e % 2 ? 0.10f : 0.14f);
        }
        // A quiet shaker on the off-beats.
        for (int e = 1; e < 8; e += 2)
            song.add(hat(rate, static_cast<uint32_t>(100 + b * 8 + e), 0.06f), b * 4.0f + e * 0.5f, 0.05f);
    }
    // Starts and lengths are in beats over the whole 32-beat loop, not per bar. The last note
    // starts at 30 and lasts 2, so the bell's tail rings over the loop start.
    melody(song,
           {{0, 1, "E5"},     {1, 0.5f, "D5"},     {1.5f, 0.5f, "E5"},  {2, 2, "G5"},    {4, 1, "A5"},
            {5, 1, "G5"},     {6, 2, "E5"},        {8, 1, "F5"},        {9, 0.5f, "E5"}, {9.5f, 0.5f, "D5"},
            {10, 2, "C5"},    {12, 1, "D5"},       {13, 1, "E5"},       {14, 2, "D5"},   {16, 1, "E5"},
            {17, 0.5f, "D5"}, {17.5f, 0.5f, "E5"}, {18, 1, "G5"},       {19, 1, "C6"},   {20, 1, "B5"},
            {21, 1, "A5"},    {22, 2, "E5"},       {24, 1, "F5"},       {25, 1, "A5"},   {26, 1, "G5"},
            {27, 1, "F5"},    {28, 1.5f, "D5"},    {29.5f, 0.5f, "E5"}, {30, 2, "D5"}},
           0.34f, bell);
    return song.finish(0.8f);
}

// Adds one bar of drums starting at beat bar * 4. A busy bar gets one more, softer kick on the
// last off-beat as a fill. The kick is passed in because it is the same every time, while snares
// and hats are rendered afresh from seeds that depend on the bar.
void drumsBar(Song& song, int bar, bool busy, const Samples& kickSound) {
    int rate = song.rate();
    float b0 = bar * 4.0f;
    for (float k : {0.0f, 2.0f, 2.5f}) song.add(kickSound, b0 + k, 0.55f);
    if (busy) song.add(kickSound, b0 + 3.5f, 0.35f);
    for (float s : {1.0f, 3.0f})
        song.add(snare(rate, static_cast<uint32_t>(bar * 2 + static_cast<int>(s))), b0 + s, 0.32f);
    // Odd eighths are the off-beats and get the longer, louder hat, which gives the groove its
    // lift. The seed differs for each hat in the song, so the noise doesn't repeat audibly, yet
    // the track comes out the same on each run.
    for (int e = 0; e < 8; ++e)
        song.add(hat(rate, static_cast<uint32_t>(500 + bar * 8 + e), e % 2 ? 0.09f : 0.05f), b0 + e * 0.5f,
                 e % 2 ? 0.12f : 0.08f);
}

Samples gameplayMusic(int rate) {
    // Upbeat, 118 bpm: Am - F - C - G, twice, drums, pulsing bass and a square lead.
    Song song(rate, 118.0f, 8);
    const std::vector<std::vector<float>> chords = {
        hzOf({"A2", "C3", "E3", "A3"}), hzOf({"F2", "A2", "C3", "F3"}), hzOf({"C3", "E3", "G3", "C4"}),
        hzOf({"G2", "B2", "D3", "G3"})};
    const char* roots[4] = {"A1", "F1", "C2", "G1"};
    float bar = 4 * song.beatSeconds();
    std::vector<Samples> pads;
    for (const auto& c : chords) pads.push_back(pad(c, bar, rate, 1800.0f));
    Samples k = kick(rate);
    for (int b = 0; b < 8; ++b) {
        int c = b % 4;
        song.add(pads[static_cast<size_t>(c)], b * 4.0f, 0.22f);
        float root = noteHz(roots[c]);
        for (int e = 0; e < 8; ++e) {
            // The fourth and seventh eighths jump an octave up, which breaks up an otherwise
            // constant pulse on the root.
            float hz = (e == 3 || e == 6) ? root * 2.0f : root;
            song.add(bass(hz, 0.42f * song.beatSeconds(), rate), b * 4.0f + e * 0.5f, 0.5f);
        }
        // Bars 3 and 7 are the busy ones, so a fill leads into each repeat of the chords,
        // including the jump back to the loop start.
        drumsBar(song, b, b % 4 == 3, k);
    }
    melody(song, {{0, 0.5f, "A4"},    {0.5f, 0.5f, "C5"},  {1, 1, "E5"},        {2, 0.5f, "D5"},
                  {2.5f, 0.5f, "C5"}, {3, 1, "D5"},        {4, 0.5f, "C5"},     {4.5f, 0.5f, "A4"},
                  {5, 1, "C5"},       {6, 1, "F5"},        {7, 1, "E5"},        {8, 0.5f, "E5"},
                  {8.5f, 0.5f, "G5"}, {9, 1, "E5"},        {10, 0.5f, "D5"},    {10.5f, 0.5f, "C5"},
                  {11, 1, "E5"},      {12, 1.5f, "D5"},    {13.5f, 0.5f, "B4"}, {14, 1, "D5"},
                  {15, 1, "G5"},      {16, 0.5f, "A4"},    {16.5f, 0.5f, "C5"}, {17, 1, "E5"},
                  {18, 1, "A5"},      {19, 1, "G5"},       {20, 0.5f, "F5"},    {20.5f, 0.5f, "E5"},
                  {21, 1, "C5"},      {22, 1, "A4"},       {23, 1, "C5"},       {24, 1, "G5"},
                  {25, 0.5f, "E5"},   {25.5f, 0.5f, "G5"}, {26, 1, "C6"},       {27, 1, "G5"},
                  {28, 1, "B5"},      {29, 0.5f, "A5"},    {29.5f, 0.5f, "G5"}, {30, 1, "D5"},
                  {31, 1, "B4"}},
           0.22f, lead);
    return song.finish(0.8f);
}

Samples chaseMusic(int rate) {
    // Tense, 140 bpm: Dm - Bb - C - A, driving bass and a running arpeggio.
    Song song(rate, 140.0f, 4);
    // Three notes per chord are enough here: the arpeggio has its own note table and doesn't index
    // the chords. At 140 bpm the 4 bars last about 6.9 s.
    const std::vector<std::vector<float>> chords = {hzOf({"D3", "F3", "A3"}), hzOf({"Bb2", "D3", "F3"}),
                                                    hzOf({"C3", "E3", "G3"}), hzOf({"A2", "C#3", "E3"})};
    const char* roots[4] = {"D2", "Bb1", "C2", "A1"};
    Samples kickSound = kick(rate);
    const char* arp[4][4] = {{"D5", "A4", "F5", "A4"},
                             {"D5", "Bb4", "F5", "Bb4"},
                             {"E5", "C5", "G5", "C5"},
                             {"E5", "C#5", "A5", "C#5"}};
    for (int b = 0; b < 4; ++b) {
        song.add(pad(chords[static_cast<size_t>(b)], 4 * song.beatSeconds(), rate, 1100.0f), b * 4.0f, 0.2f);
        float root = noteHz(roots[b]);
        // A note is 0.35 of a beat, 0.15 s, plus the 0.05 s that bass adds. That ends just before
        // the next eighth at 0.214 s, so the pulses stay separate.
        for (int e = 0; e < 8; ++e)
            song.add(bass(root, 0.35f * song.beatSeconds(), rate), b * 4.0f + e * 0.5f, 0.5f);
        // The table holds four notes per bar, and e % 4 plays each figure twice.
        for (int e = 0; e < 8; ++e)
            song.add(pluck(noteHz(arp[b][e % 4]), 0.25f, 0.5f, rate, 0.08f, 5), b * 4.0f + e * 0.5f, 0.18f);
        for (int k = 0; k < 4; ++k) song.add(kickSound, b * 4.0f + k, 0.5f);
        for (float s : {1.0f, 3.0f})
            song.add(snare(rate, static_cast<uint32_t>(900 + b * 2 + static_cast<int>(s))), b * 4.0f + s,
                     0.3f);
        for (int e = 0; e < 16; ++e)
            song.add(hat(rate, static_cast<uint32_t>(700 + b * 16 + e), 0.04f), b * 4.0f + e * 0.25f,
                     e % 2 ? 0.06f : 0.1f);
    }
    return song.finish(0.8f);
}

// --- effects ---

Samples finishEffect(Samples s, int rate, float peakLevel = 0.8f) {
    // The fade comes before the level is set, so the peak is measured on the final shape. Being
    // meant for one-shots, it must not be used on a loop: it would leave a dip at the seam.
    fadeOut(s, 0.01f, rate);
    normalize(s, peakLevel);
    return s;
}

Samples uiClick(int rate) {
    Samples s = tone(1900, 0.045f, Wave::Sine, 0.8f, rate);
    decay(s, 0.008f, rate);
    Samples tick = noise(0.01f, 5, 0.3f, rate);
    bandPass(tick, 4000, 1.0f, rate);
    mix(s, tick, 0.0f, 1.0f, rate);
    // A one-millisecond ramp removes the step at the first sample while the click still sounds
    // instant.
    fadeIn(s, 0.001f, rate);
    return finishEffect(s, rate, 0.6f);
}

Samples panelWhoosh(int rate, bool opening) {
    // Opening and closing mirror each other: the noise band sweeps 500 to 3200 Hz or back, and the
    // tone below glides in the same direction, between 620 and 930 Hz.
    float a = opening ? 500.0f : 3200.0f, b = opening ? 3200.0f : 500.0f;
    Samples s = noise(0.24f, opening ? 21 : 22, 0.8f, rate);
    bandPassSweep(s, a, b, 2.0f, rate);
    envelope(s, Envelope{opening ? 0.06f : 0.02f, 0.1f, 0.6f, 0.1f}, rate);
    Samples t = glide(opening ? 620 : 930, opening ? 930 : 620, 0.2f, Wave::Sine, 0.25f, rate);
    envelope(t, Envelope{0.02f, 0.08f, 0.5f, 0.08f}, rate);
    mix(s, t, 0.02f, 1.0f, rate);
    return finishEffect(s, rate, 0.55f);
}

Samples coin(int rate) {
    Samples a = tone(noteHz("B5"), 0.08f, Wave::Square, 0.5f, rate);
    Samples b = tone(noteHz("E6"), 0.32f, Wave::Square, 0.5f, rate);
    decay(b, 0.09f, rate);
    Samples s;
    mix(s, a, 0.0f, 1.0f, rate);
    // The second note enters at 0.075 s, 5 ms before the first one ends, so there is no gap
    // between them. As s starts empty, its final length comes from this later note: 0.395 s.
    mix(s, b, 0.075f, 1.0f, rate);
    lowPass(s, 5000, rate);
    fadeIn(s, 0.002f, rate);
    return finishEffect(s, rate, 0.7f);
}

Samples chime(std::initializer_list<const char*> notes, float spacing, float ring, int rate) {
    Samples s;
    float at = 0.0f;
    for (const char* n : notes) {
        Samples b = fm(noteHz(n), 1.0f, 1.2f, ring, 0.6f, rate, 0.1f);
        mix(b, fm(noteHz(n) * 2, 2.0f, 0.5f, ring, 0.2f, rate, 0.05f), 0.0f, 1.0f, rate);
        envelope(b, Envelope{0.003f, 0.15f, 0.4f, ring * 0.6f}, rate);
        mix(s, b, at, 1.0f, rate);
        at += spacing;
    }
    return s;
}

Samples passengerPickup(int rate) { return finishEffect(chime({"E5", "A5"}, 0.12f, 0.55f, rate), rate); }

Samples passengerDeliver(int rate) {
    Samples s = chime({"C5", "E5", "G5", "C6"}, 0.08f, 0.5f, rate);
    Samples shimmer = chord(hzOf({"C5", "E5", "G5", "C6"}), 0.7f, Wave::Triangle, 0.35f, rate);
    envelope(shimmer, Envelope{0.05f, 0.2f, 0.5f, 0.4f}, rate);
    tremolo(shimmer, 7.0f, 0.3f, rate);
    // Comes in at 0.32 s, one 0.08 s step after the fourth chime note at 0.24 s, as if it were the
    // next note of the run.
    mix(s, shimmer, 0.32f, 1.0f, rate);
    return finishEffect(s, rate);
}

Samples passengerExpire(int rate) {
    Samples a = tone(noteHz("G4"), 0.22f, Wave::Square, 0.4f, rate);
    Samples b = glide(noteHz("Eb4"), noteHz("C4"), 0.4f, Wave::Square, 0.4f, rate);
    envelope(a, Envelope{0.01f, 0.05f, 0.8f, 0.05f}, rate);
    envelope(b, Envelope{0.01f, 0.1f, 0.7f, 0.2f}, rate);
    Samples s;
    mix(s, a, 0.0f, 1.0f, rate);
    // The falling glide begins 20 ms before the first note ends, so the two join without a hole.
    mix(s, b, 0.2f, 1.0f, rate);
    lowPass(s, 1400, rate);
    return finishEffect(s, rate, 0.7f);
}

Samples levelUp(int rate) {
    Samples s;
    float at = 0.0f;
    for (const char* n : {"C5", "E5", "G5"}) {
        Samples p = lead(noteHz(n), 0.1f, rate);
        mix(s, p, at, 0.8f, rate);
        at += 0.09f;
    }
    // By now at is 0.27, one step after the third lead note, so the held chord and the sparkle on
    // top both arrive on the next beat of the run.
    Samples top = pad(hzOf({"C5", "E5", "G5", "C6"}), 0.7f, rate, 4000.0f);
    mix(s, top, at, 0.9f, rate);
    mix(s, chime({"C6", "E6", "G6", "C7"}, 0.06f, 0.4f, rate), at, 0.35f, rate);
    // The pad is still sounding near its end, so it gets a longer fade than the 0.01 s in
    // finishEffect.
    fadeOut(s, 0.3f, rate);
    return finishEffect(s, rate);
}

// Pitch scales the thump, the body's filter and the clank, so a lower value sounds like a heavier
// car; the debris stays the same. Two seeds are used, seed and seed + 1, so callers that want
// different crashes should space their seeds by at least 2.
Samples crash(int rate, uint32_t seed, float pitch) {
    Samples thump = glide(120 * pitch, 40 * pitch, 0.35f, Wave::Sine, 1.0f, rate);
    decay(thump, 0.08f, rate);
    Samples body = noise(0.6f, seed, 0.9f, rate);
    lowPass(body, 1500 * pitch, rate);
    decay(body, 0.1f, rate);
    Samples clank = fm(380 * pitch, 1.41f, 3.0f, 0.5f, 0.4f, rate, 0.08f);
    decay(clank, 0.09f, rate);
    Samples debris = noise(0.4f, seed + 1, 0.4f, rate);
    bandPass(debris, 3200, 1.2f, rate);
    decay(debris, 0.06f, rate);
    Samples s;
    mix(s, thump, 0.0f, 1.0f, rate);
    mix(s, body, 0.0f, 0.8f, rate);
    mix(s, clank, 0.005f, 0.6f, rate);
    mix(s, debris, 0.03f, 0.5f, rate);
    fadeIn(s, 0.001f, rate);
    return finishEffect(s, rate, 0.85f);
}

// A pistol shot: a sharp crack of bright noise over a short low thump, with a quick tail.
Samples pistolShot(int rate) {
    Samples crack = noise(0.25f, 77, 1.0f, rate);
    highPass(crack, 1200, rate);
    decay(crack, 0.025f, rate);
    Samples thump = glide(180, 60, 0.18f, Wave::Sine, 1.0f, rate);
    decay(thump, 0.04f, rate);
    Samples tail = noise(0.35f, 78, 0.3f, rate);
    lowPass(tail, 900, rate);
    decay(tail, 0.08f, rate);
    Samples s;
    mix(s, crack, 0.0f, 0.9f, rate);
    mix(s, thump, 0.0f, 0.8f, rate);
    mix(s, tail, 0.01f, 0.6f, rate);
    // Only half a millisecond, shorter than in the other effects, to keep the crack sharp.
    fadeIn(s, 0.0005f, rate);
    return finishEffect(s, rate, 0.9f);
}

// --- car loops ---

// Filters a loop as if it ran forever, so its end meets its start without a click.
void loopLowPass(Samples& s, float hz, int rate) {
    Samples twice = s;
    twice.insert(twice.end(), s.begin(), s.end());
    lowPass(twice, hz, rate);
    // The first copy only brings the filter to the state it has at the loop's end. The second
    // copy, filtered from that state, is the one kept, so the length doesn't change. Keeping the
    // first would put the filter's start-up at the seam.
    s.assign(twice.begin() + static_cast<long>(s.size()), twice.end());
}
void loopBandPass(Samples& s, float hz, float q, int rate) {
    Samples twice = s;
    twice.insert(twice.end(), s.begin(), s.end());
    bandPass(twice, hz, q, rate);
    s.assign(twice.begin() + static_cast<long>(s.size()), twice.end());
}

// An engine at a firing rate (whole Hz, so a one-second loop is seamless): harmonics with a
// fixed spread of phases, a half-order rumble, filtered combustion noise.
Samples engineLoop(int firingHz, float brightness, float roughness, uint32_t seed, int rate) {
    int n = rate;  // one second
    Samples s(static_cast<size_t>(n), 0.0f);
    eng::Random r(seed);
    for (int k = 1; k <= 30; ++k) {
        double f = static_cast<double>(firingHz) * k;
        // Harmonics must stay below half the sample rate or they fold back as false tones; 0.45
        // leaves a margin. The highest one in the loops made here is 90 * 30 = 2700 Hz, under the
        // limit of 3600 Hz even at a rate of 8000.
        if (f > 0.45 * rate) break;
        double a = 1.0 / std::pow(static_cast<double>(k), 0.9);
        addSine(s, static_cast<float>(f), r.value(), static_cast<float>(a), rate);
    }
    // Uneven cylinders: a wobble at half the firing rate.
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] *= static_cast<float>(
            1.0 - roughness * (0.5 + 0.5 * std::sin(kTwoPi * (firingHz / 2.0) * i / rate)));
    Samples hiss = noise(1.0f, seed + 7, 1.0f, rate);
    loopLowPass(hiss, brightness * 0.6f, rate);
    normalize(s, 1.0f);
    normalize(hiss, 1.0f);
    // Both parts were brought to the same peak first, so this gain is their real ratio. A rougher
    // engine gets more noise: roughness 0.25 gives 0.17, 0.1 gives 0.14.
    mix(s, hiss, 0.0f, 0.12f + roughness * 0.2f, rate);
    loopLowPass(s, brightness, rate);
    normalize(s, 0.8f);
    return s;
}

Samples screechLoop(int rate) {
    int n = rate;
    Samples s(static_cast<size_t>(n), 0.0f);
    // 2400 Hz with a 7 Hz wobble of ±60 Hz: whole cycles of both in one second.
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        s[static_cast<size_t>(i)] =
            static_cast<float>(0.5 * std::sin(kTwoPi * phase) + 0.15 * std::sin(2 * kTwoPi * phase));
        double hz = 2400.0 + 60.0 * std::sin(kTwoPi * 7.0 * t);
        // Phase is summed step by step because the frequency keeps changing; multiplying the
        // current frequency by the time would make the pitch jump about. It is counted in cycles,
        // and the wobble averages out over the second, so it ends on 2400 whole cycles.
        phase += hz / rate;
    }
    Samples grit = noise(1.0f, 31, 1.0f, rate);
    loopBandPass(grit, 3000, 1.5f, rate);
    normalize(grit, 0.5f);
    mix(s, grit, 0.0f, 0.6f, rate);
    normalize(s, 0.7f);
    return s;
}

Samples sirenLoop(int rate) {
    // A wail from 600 to 1300 Hz and back every 2 s; 1900 whole cycles in the loop.
    int n = 2 * rate;
    Samples s(static_cast<size_t>(n), 0.0f);
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        // The cosine starts the loop at 600 Hz, reaches 1300 Hz at 1 s and returns to 600 Hz at 2
        // s, so the pitch as well as the phase matches at the seam.
        double hz = 950.0 - 350.0 * std::cos(kTwoPi * t / 2.0);
        s[static_cast<size_t>(i)] =
            static_cast<float>(std::sin(kTwoPi * phase) + 0.3 * std::sin(3 * kTwoPi * phase));
        phase += hz / rate;
    }
    loopLowPass(s, 3500, rate);
    normalize(s, 0.55f);  // a dense tone: lower peak for the same loudness as the rest
    return s;
}

Samples farSirenLoop(int rate) {
    Samples s = sirenLoop(rate);
    // Walls take the top off a distant siren and throw back a late copy of it.
    loopLowPass(s, 1100, rate);
    // Copied after the first filter, so the echo goes through both and is duller than the direct
    // sound.
    Samples echo = s;
    loopLowPass(echo, 700, rate);
    // Wraps the last 0.23 s of the echo to the start, keeping the loop at 2 s. A plain mix would
    // run past the end and leave the start without an echo.
    mixLooped(s, echo, 0.23f, 0.45f, rate);
    normalize(s, 0.55f);
    return s;
}

Samples hornSound(int rate) {
    Samples s = chord({415.0f, 523.0f}, 0.55f, Wave::Square, 0.7f, rate);
    lowPass(s, 2400, rate);
    bandPass(s, 900, 0.5f, rate);
    envelope(s, Envelope{0.012f, 0.05f, 0.9f, 0.08f}, rate);
    return finishEffect(s, rate, 0.8f);
}

}  // namespace

const GameSounds& GameSounds::shared() {
    // Built on the first call, and the language makes this happen once even if threads race for
    // it. It stays cheap because make only sets up clips and synthesizes nothing.
    static const GameSounds sounds = make();
    return sounds;
}

GameSounds GameSounds::make(int rate) {
    rate = std::max(rate, 8000);
    GameSounds g;
    // Each sound is made when first needed (or by prepareInBackground), not here.
    auto later = [rate](std::string name, std::function<Samples()> synth) {
        // The rate is captured by value, as the synth functions run long after make has returned.
        // Anything captured for later has to be held by value for the same reason.
        return eng::AudioClip::deferred(std::move(name), rate, std::move(synth));
    };
    // Covers the sounds whose function needs nothing but a rate. Those with further arguments,
    // such as the crash and the panel sounds, are stored by hand below. The references it captures
    // are fine because put itself is only used inside make.
    auto put = [&](Type t, Samples (*synth)(int)) {
        g.byType_[static_cast<size_t>(t)] =
            later(SoundManager::soundTypeName(t), [synth, rate] { return synth(rate); });
    };
    put(Type::MenuMusic, menuMusic);
    put(Type::GameplayMusic, gameplayMusic);
    put(Type::ChaseMusic, chaseMusic);
    put(Type::PassengerPickup, passengerPickup);
    put(Type::PassengerDeliver, passengerDeliver);
    put(Type::PassengerExpire, passengerExpire);
    put(Type::UIClick, uiClick);
    put(Type::CoinCollect, coin);
    put(Type::LevelUp, levelUp);
    g.byType_[static_cast<size_t>(Type::CrashImpact)] =
        later(SoundManager::soundTypeName(Type::CrashImpact), [rate] { return crash(rate, 41, 1.0f); });
    g.byType_[static_cast<size_t>(Type::PanelOpen)] =
        later(SoundManager::soundTypeName(Type::PanelOpen), [rate] { return panelWhoosh(rate, true); });
    g.byType_[static_cast<size_t>(Type::PanelClose)] =
        later(SoundManager::soundTypeName(Type::PanelClose), [rate] { return panelWhoosh(rate, false); });

    // The firing rates rise from 32 to 55 to 90 Hz while the tone gets brighter and less rough, so
    // the three layers differ in character as well as pitch.
    g.engineIdle = later("EngineIdle", [rate] { return engineLoop(32, 900.0f, 0.25f, 51, rate); });
    g.engineGas = later("EngineGas", [rate] { return engineLoop(55, 1800.0f, 0.15f, 52, rate); });
    g.engineHighRev = later("EngineHighRev", [rate] { return engineLoop(90, 3500.0f, 0.1f, 53, rate); });
    g.brakeScreech = later("BrakeScreech", [rate] { return screechLoop(rate); });
    g.horn = later("Horn", [rate] { return hornSound(rate); });
    g.siren = later("Siren", [rate] { return sirenLoop(rate); });
    g.sirenFar = later("SirenFar", [rate] { return farSirenLoop(rate); });
    g.gunShot = later("GunShot", [rate] { return pistolShot(rate); });
    const float pitches[3] = {1.0f, 0.8f, 1.2f};
    for (int i = 0; i < 3; ++i)
        g.crashes.push_back(later("Crash" + std::to_string(i + 1), [rate, i, pitch = pitches[i]] {
            // Seeds 60, 63 and 66 leave room for the seed + 1 that crash uses for debris, so no
            // two variants share noise.
            return crash(rate, 60u + static_cast<uint32_t>(i) * 3u, pitch);
        }));
    return g;
}

// The warm-up prepares clips in this order: sounds by type first, then the car, siren and gun
// sounds, then the crashes. The worker calls prepare on each entry without a null check, so a new
// sound type also needs its clip set in make.
std::vector<AudioClipPtr> GameSounds::allClips() const {
    std::vector<AudioClipPtr> out(byType_.begin(), byType_.end());
    for (const AudioClipPtr& c :
         {engineIdle, engineGas, engineHighRev, brakeScreech, horn, siren, sirenFar, gunShot})
        out.push_back(c);
    out.insert(out.end(), crashes.begin(), crashes.end());
    return out;
}

namespace {
// The warm-up worker; stopped and joined when the program ends (after the clip in hand).
class SoundWarmer {
public:
    ~SoundWarmer() { stop(); }
    void start(std::vector<AudioClipPtr> clips) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A thread stays joinable after its work is done, until it is joined, so only the first
        // call has an effect and later lists are dropped.
        if (thread_.joinable()) return;
        thread_ = std::thread([this, clips = std::move(clips)] {
            eng::workers::yieldToForeground();
            for (const AudioClipPtr& c : clips) {
                if (stop_) return;
                c->prepare();
            }
        });
    }
    void stop() {
        // Set before taking the lock so the worker sees it as soon as possible. The worker never
        // locks the mutex, so joining while holding it cannot deadlock. The flag is not cleared: a
        // start after this would make a thread that quits before its first clip.
        stop_ = true;
        std::lock_guard<std::mutex> lock(mutex_);
        if (thread_.joinable()) thread_.join();
    }

private:
    std::mutex mutex_;
    // Must be joined before it is destroyed, or the program terminates; the destructor does that
    // through stop. The worker also reads stop_ through this, so it may not outlive the object.
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

SoundWarmer& warmer() {
    static SoundWarmer w;
    return w;
}
}  // namespace

// Returns at once. The worker is shared by the whole program, so only the first set to call this
// is warmed up; clips of any other set are still made when first needed.
void GameSounds::prepareInBackground() const {
    // The worker holds the clips it makes, whatever happens to this set meanwhile.
    warmer().start(allClips());
}

AudioClipPtr GameSounds::clipFor(Type type) const {
    auto i = static_cast<size_t>(type);
    // A negative type turns into a huge index in the cast, so this one test covers both ends of
    // the range.
    return i < byType_.size() ? byType_[i] : nullptr;
}

float GameSounds::entryVolume(Type type) {
    // No default case, so a compiler with switch warnings on can point out a type that was added
    // without a volume.
    switch (type) {
        case Type::MenuMusic:
        case Type::GameplayMusic:
        case Type::ChaseMusic:
            return 0.8f;
        case Type::UIClick:
            return 0.5f;
        case Type::PanelOpen:
        case Type::PanelClose:
            return 0.55f;
        case Type::CoinCollect:
            return 0.7f;
        case Type::PassengerExpire:
            return 0.7f;
        case Type::PassengerPickup:
            return 0.8f;
        case Type::PassengerDeliver:
        case Type::LevelUp:
        case Type::CrashImpact:
            return 0.9f;
    }
    // Reached for a value with no case above, which then plays at full volume.
    return 1.0f;
}

std::vector<SoundManager::SoundEntry> GameSounds::soundEntries() const {
    std::vector<SoundManager::SoundEntry> out;
    // Relies on the sound types being numbered from 0 without gaps up to kSoundTypeCount - 1. The
    // entries come out in that order, one per type.
    for (int i = 0; i < SoundManager::kSoundTypeCount; ++i) {
        auto t = static_cast<Type>(i);
        out.push_back({t, clipFor(t), entryVolume(t)});
    }
    return out;
}

}  // namespace taxi

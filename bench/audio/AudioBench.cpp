// How long the game's sounds take to make at start-up, and what mixing costs per frame with a
// city's worth of voices (loopback backend, so the figures do not depend on a sound card).
//   bench_audio [--write DIR]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/LoopbackAudioDevice.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/audio/WavFile.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/audio/AudioPriority.h"
#include "game/audio/GameSounds.h"

using namespace eng;
using WallClock = std::chrono::steady_clock;

namespace {
double msSince(WallClock::time_point t) {
    return std::chrono::duration<double, std::milli>(WallClock::now() - t).count();
}

void describe(const AudioClipPtr& c) {
    int peak = 0, clipped = 0;
    double sum = 0;
    for (int16_t s : c->samples()) {
        int a = std::abs(static_cast<int>(s));
        peak = std::max(peak, a);
        clipped += a >= 32767;
        sum += static_cast<double>(s) * s;
    }
    double rms = std::sqrt(sum / std::max<size_t>(1, c->samples().size())) / 32767.0;
    // Seam of a loop: the jump from the last sample to the first against the typical step near the
    // end; about 1 is seamless, far above 1 is a click at every repeat.
    const auto& s = c->samples();
    double step = 0;
    size_t from = s.size() > 101 ? s.size() - 101 : 0;
    for (size_t i = from; i + 1 < s.size(); ++i)
        step += std::abs(static_cast<int>(s[i + 1]) - static_cast<int>(s[i]));
    step /= std::max<size_t>(1, s.size() - 1 - from);
    double seam = std::abs(static_cast<int>(s.front()) - static_cast<int>(s.back())) / std::max(step, 1.0);
    std::printf("  %-18s %6.2f s  peak %.2f  rms %.3f  clipped %d  seam %.1f\n", c->name().c_str(),
                c->length(), peak / 32767.0, rms, clipped, seam);
}
}  // namespace

namespace {
// A street scene through the whole audio system: 60 positional sources (the layers of 18 moving
// cars, two sirens, four voices) ranked, culled, Doppler shifted and mixed each 1/60 s frame.
void mixScene(const taxi::GameSounds& sounds, int limit) {
    World world;
    AudioDeviceOptions o;
    o.loopbackSampleRate = 48000;
    o.loopbackChannels = 2;
    AudioSystem& audio = AudioSystem::install(world, AudioBackend::Loopback, o);
    if (!audio.loopback()) return;
    audio.setAudibleLimit(limit);
    world.createObject("Ears")->addComponent<AudioListener>();
    std::vector<SceneObject*> movers;
    auto source = [&](const AudioClipPtr& clip, const Vec3& at, float volume, int priority) {
        SceneObject* obj = world.createObject(clip->name());
        obj->setPosition(at);
        auto* s = obj->addComponent<AudioSource>();
        s->clip = clip;
        s->loop = true;
        s->spatialBlend = 1;
        s->minDistance = 4;
        s->maxDistance = 60;
        s->volume = volume;
        s->dopplerLevel = 1;
        s->priority = priority;
        movers.push_back(obj);
    };
    for (int c = 0; c < 18; ++c) {
        Vec3 at{static_cast<float>(c % 6) * 8.0f - 20.0f, 0, static_cast<float>(c / 6) * 12.0f - 10.0f};
        source(sounds.engineIdle, at, 0.28f, 128);
        source(sounds.engineGas, at, 0.5f, 128);
        source(sounds.engineHighRev, at, 0.2f, 128);
    }
    source(sounds.siren, {30, 0, 5}, 0.85f, 20);
    source(sounds.siren, {-30, 0, 25}, 0.85f, 20);
    for (int i = 0; i < 4; ++i) source(sounds.horn, {static_cast<float>(i) * 3.0f, 0, 3}, 0.6f, 60);
    const int frames = 600;
    world.frame(1.0f / 60.0f);
    WallClock::time_point t = WallClock::now();
    int maxAudible = 0, maxCulled = 0;
    for (int f = 0; f < frames; ++f) {
        // Back and forth at 15 m/s, turning every 2 s, so the street stays within hearing.
        const float dir = (f / 120) % 2 ? -1.0f : 1.0f;
        for (size_t i = 0; i < movers.size(); ++i)
            movers[i]->setPosition(movers[i]->position() + Vec3{(i % 2 ? dir : -dir) * 15.0f / 60.0f, 0, 0});
        world.frame(1.0f / 60.0f);
        maxAudible = std::max(maxAudible, audio.audibleCount());
        maxCulled = std::max(maxCulled, audio.culledCount());
    }
    double ms = msSince(t);
    std::printf(
        "scene of %zu sources, limit %s: %.3f ms per 1/60 s frame (audible at most %d, culled at most %d)\n",
        movers.size(), limit > 0 ? std::to_string(limit).c_str() : "none", ms / frames, maxAudible,
        maxCulled);
}

}  // namespace

int main(int argc, char** argv) {
    const char* dir = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--write") == 0) dir = argv[i + 1];

    WallClock::time_point t = WallClock::now();
    taxi::GameSounds sounds = taxi::GameSounds::make();
    std::printf("GameSounds::make: %.1f ms\n", msSince(t));

    std::vector<AudioClipPtr> all;
    for (int i = 0; i < taxi::SoundManager::kSoundTypeCount; ++i)
        all.push_back(sounds.clipFor(static_cast<taxi::SoundManager::SoundType>(i)));
    for (const AudioClipPtr& c : {sounds.engineIdle, sounds.engineGas, sounds.engineHighRev,
                                  sounds.brakeScreech, sounds.horn, sounds.siren})
        all.push_back(c);
    for (const AudioClipPtr& c : sounds.crashes) all.push_back(c);
    size_t bytes = 0;
    for (const AudioClipPtr& c : all) {
        describe(c);
        bytes += c->samples().size() * 2;
        if (dir && !wav::writeClip(std::string(dir) + "/" + c->name() + ".wav", *c))
            std::printf("  could not write %s\n", c->name().c_str());
    }
    std::printf("memory of all clips: %.1f MiB\n", bytes / 1048576.0);

    std::string error;
    auto mixer = LoopbackAudioDevice::open(48000, 2, error);
    if (!mixer) {
        std::printf("no loopback mixing: %s\n", error.c_str());
        return 0;
    }
    // A busy street: 20 cars with three engine layers and a screech, 2 music tracks, 8 effects.
    std::vector<AudioClipPtr> voices;
    for (int i = 0; i < 20; ++i)
        for (const AudioClipPtr& c :
             {sounds.engineIdle, sounds.engineGas, sounds.engineHighRev, sounds.brakeScreech})
            voices.push_back(c);
    voices.push_back(sounds.clipFor(taxi::SoundManager::SoundType::GameplayMusic));
    voices.push_back(sounds.clipFor(taxi::SoundManager::SoundType::MenuMusic));
    for (int i = 0; i < 8; ++i) voices.push_back(sounds.siren);
    for (size_t i = 0; i < voices.size(); ++i) {
        VoiceId v = mixer->createVoice();
        mixer->setClip(v, voices[i]);
        VoiceParams p;
        p.loop = true;
        p.gain = 0.02f;
        p.pitch = 0.85f + 0.5f * static_cast<float>(i % 10) / 10.0f;
        p.direction = Vec3{std::sin(static_cast<float>(i)), 0, std::cos(static_cast<float>(i))};
        mixer->setParams(v, p);
        mixer->play(v);
    }
    const int frames = 600;  // ten seconds at 60 frames a second
    t = WallClock::now();
    for (int f = 0; f < frames; ++f) mixer->update(1.0f / 60.0f);
    double ms = msSince(t);
    std::printf("mixing %zu voices, stereo 48 kHz: %.3f ms per 1/60 s frame (%.1f%% of real time)\n",
                voices.size(), ms / frames, 100.0 * ms / (frames * 1000.0 / 60.0));
    mixScene(sounds, 0);
    mixScene(sounds, taxi::AudioPriority::kGameAudibleLimit);
    return 0;
}

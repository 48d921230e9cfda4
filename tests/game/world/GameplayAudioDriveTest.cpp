// Twenty seconds of driving the player's car through the city's traffic, heard through the
// loopback backend: the mix is written to audio_drive.wav in the test's build folder, the level of
// each kind of source is printed, nothing clips and the limit on audible sources holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSpatial.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/LoopbackAudioDevice.h"
#include "engine/audio/WavFile.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioPriority.h"
#include "game/audio/CarEngineAudio.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/world/GameScenes.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

// What a source is, for the level table.
std::string kindOf(const eng::AudioSource& s) {
    // A source without a clip gets an empty name, which matches no clip test below, so its
    // priority alone decides between "voices" and "effects".
    const std::string clip = s.clip ? s.clip->name() : "";
    // Own car and traffic can play clips of the same name, so the priority is what tells them
    // apart.
    const bool own = s.priority == AudioPriority::kOwnCar;
    // rfind with position 0 is a prefix test: a name that merely contains "Engine" further on does
    // not match.
    if (clip.rfind("Engine", 0) == 0) return own ? "own engine" : "traffic engines";
    if (clip == "BrakeScreech") return own ? "own screech" : "traffic screech";
    if (clip == "Siren") return "sirens";
    if (clip.find("Music") != std::string::npos) return "music";
    // Voices are known by priority, not by clip. The test comes after the clip names, so a siren
    // counts as a siren whatever its priority.
    if (s.priority == AudioPriority::kPlayerVoice || s.priority == AudioPriority::kVoice) return "voices";
    return "effects";
}

// Sums for one kind of source. Each audible source adds one entry per frame, so three sources
// heard over 10 frames give heardFrames 30. The printed mean is a root mean square: gains 0.3 and
// 0.4 give sqrt(0.25 / 2), about 0.354.
struct Level {
    double sumSquares = 0;
    float peak = 0;
    int heardFrames = 0;
};

TEST(GameplayAudio, TwentySecondsOfDrivingPastTrafficMixCleanlyWithinTheVoiceLimit) {
    testutil::HeadlessWorld g(3);
    eng::AudioDeviceOptions o;
    // The rate and channel count are repeated by hand in the length check, the WAV call and the
    // printed duration below; change them together.
    o.loopbackSampleRate = 48000;
    o.loopbackChannels = 2;
    eng::AudioSystem& audio = eng::AudioSystem::install(g.world(), eng::AudioBackend::Loopback, o);
    ASSERT_NE(audio.loopback(), nullptr);
    registerGameScenes();
    g.chooseCar();
    ASSERT_TRUE(g->loadScene("Gameplay"));
    // Frames over the limit are counted against audibleLimit(), so a scene that set a looser limit
    // would pass that count unnoticed without this check.
    EXPECT_EQ(audio.audibleLimit(), AudioPriority::kGameAudibleLimit);
    g.frames(5);
    eng::SceneObject* player = g->findWithTag("Player");
    auto* own = g->findObjectOfType<PlayerOwnedCar>();
    ASSERT_TRUE(player && own);
    eng::SceneObject* car = &own->object();
    ASSERT_NE(car->getComponent<CarEngineAudio>(), nullptr);
    player->setPosition(car->find("EnterPosition")->position());
    g.frames(2);
    g.input().tapKey(eng::Key::F);
    g.frames(5);
    ASSERT_TRUE(player->getComponent<EnterCar>()->driving);

    audio.loopback()->setCapture(true);
    // Drops whatever was captured before, so the mix begins with the first driven frame.
    audio.loopback()->clearCaptured();
    std::map<std::string, Level> levels;
    int maxAudible = 0, maxCulled = 0, framesOverLimit = 0;
    // The script below counts in frames, not seconds. Its last step is at frame 700, so a frame
    // time above about 0.028 s would end the drive before it.
    const int frames = static_cast<int>(20.0f / g.frameTime());
    // Throttle, a hard stop, a turn, throttle again: engines rising and falling, the screech.
    g.input().setAxis("Vertical", 1.0f);
    for (int f = 0; f < frames; ++f) {
        // The throttle stays at full while Space is held for 70 frames.
        if (f == 250) g.input().pressKey(eng::Key::Space);
        if (f == 320) g.input().releaseKey(eng::Key::Space);
        if (f == 330) g.input().setAxis("Horizontal", 0.5f);
        if (f == 400) g.input().setAxis("Horizontal", 0.0f);
        if (f == 650) g.input().setAxis("Vertical", -1.0f);
        if (f == 700) g.input().setAxis("Vertical", 1.0f);
        g.frames(1);
        maxAudible = std::max(maxAudible, audio.audibleCount());
        maxCulled = std::max(maxCulled, audio.culledCount());
        framesOverLimit += audio.audibleCount() > audio.audibleLimit();
        const eng::Vec3 lp = audio.listenerPosition();
        const eng::Quat lr = audio.listenerRotation();
        for (eng::AudioSource* s : g->findObjectsOfType<eng::AudioSource>()) {
            // A culled source can still be playing; it is left out so that the table holds only
            // what can be heard.
            if (!s->isPlaying() || s->culled()) continue;
            // The gain is worked out again from this frame's listener pose, because the captured
            // mix can no longer be split by source.
            const float gain = eng::spatialize(s->spatialSettings(), s->object().position(), lp, lr).gain;
            // 1e-5 is 100 dB below full gain, which counts as silence here.
            if (gain <= 1e-5f) continue;
            Level& l = levels[kindOf(*s)];
            l.sumSquares += static_cast<double>(gain) * gain;
            l.peak = std::max(l.peak, gain);
            ++l.heardFrames;
        }
    }
    const std::vector<float>& mix = audio.loopback()->captured();
    // Interleaved stereo: 19.5 s is 1,872,000 floats, which leaves half a second of slack on the
    // 1,920,000 of a full 20 s.
    ASSERT_GE(mix.size(), static_cast<size_t>(19.5f * 48000 * 2));
    float peak = 0;
    double sum = 0;
    int clipped = 0;
    for (float v : mix) {
        peak = std::max(peak, std::fabs(v));
        sum += static_cast<double>(v) * v;
        clipped += std::fabs(v) >= 1.0f;
    }
    const float rms = static_cast<float>(std::sqrt(sum / static_cast<double>(mix.size())));
    // Beside the test program, in the build folder.
    const std::string path =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "audio_drive.wav").string();
    // Written before the level checks, so the file is there to listen to when one of them fails.
    EXPECT_TRUE(eng::wav::writeFloats(path, mix, 2, 48000));

    std::printf(
        "audio drive: %s, %.1f s, mix rms %.3f peak %.3f clipped %d, audible at most %d of %d, "
        "culled at most %d\n",
        path.c_str(), mix.size() / 2 / 48000.0, rms, peak, clipped, maxAudible, audio.audibleLimit(),
        maxCulled);
    for (const auto& [kind, l] : levels)
        std::printf("  %-16s heard in %5d source-frames, mean gain %.3f, loudest %.3f\n", kind.c_str(),
                    l.heardFrames, std::sqrt(l.sumSquares / std::max(1, l.heardFrames)), l.peak);

    EXPECT_EQ(clipped, 0);
    EXPECT_LT(peak, 1.0f);
    EXPECT_GT(rms, 0.01f);  // something is heard
    EXPECT_EQ(framesOverLimit, 0);
    // operator[] adds a zeroed entry for a kind that was never heard, so a missing kind fails its
    // check like a silent one.
    EXPECT_GT(levels["own engine"].heardFrames, frames / 2);
    EXPECT_GT(levels["traffic engines"].heardFrames, 0);
    EXPECT_GT(levels["own screech"].heardFrames, 0);  // the hard stop
    EXPECT_GT(levels["voices"].heardFrames, 0);       // the enter-car line
}

}  // namespace
}  // namespace taxi

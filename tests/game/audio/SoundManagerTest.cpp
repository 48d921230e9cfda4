// SoundManager: stored volumes, the entry lookup, the effect pool, music cross-fades, the
// single live instance, and what is heard (loopback backend).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/LoopbackAudioDevice.h"
#include "engine/audio/Synth.h"
#include "engine/platform/MemoryFileSystem.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "game/audio/SoundManager.h"
#include "tests/engine/audio/SignalMeasure.h"
#include "tests/support/FrameStepping.h"

using namespace eng;
using taxi::SoundManager;
using Type = SoundManager::SoundType;

namespace {
// One frame is 0.02 s, which is 960 samples at kRate. A 1.2 s music fade takes 60 frames.
constexpr float kDt = 0.02f;
constexpr int kRate = 48000;

// The default peak of 0.5 leaves headroom for two tracks sounding together.
AudioClipPtr sine(const std::string& name, float hz, float seconds, float amp = 0.5f) {
    return synth::toClip(name, synth::tone(hz, seconds, synth::Wave::Sine, amp, kRate), kRate);
}

class SoundManagerTest : public testing::Test {
protected:
    // The disk starts empty, so a test sees default volumes unless it writes preferences itself.
    void SetUp() override { PreferenceStore::instance().open("/data", &disk); }
    void TearDown() override { PreferenceStore::instance().close(); }

    // A manager with the given entries, set up by its first frame.
    SoundManager* makeManager(std::vector<SoundManager::SoundEntry> entries,
                              const std::string& name = "SoundManager") {
        // The entries have to be in place before the frame that sets the manager up. The same
        // world may already hold another manager, in which case the new one does not survive.
        SceneObject* o = world.createObject(name);
        auto* sm = o->addComponent<SoundManager>();
        sm->sounds = std::move(entries);
        world.frame(kDt);
        return sm;
    }
    // The entry volumes differ on purpose: a product such as 0.8 × 0.7 shows whether the entry
    // volume was applied, which 1.0 would hide.
    SoundManager* standardManager() {
        return makeManager({{Type::MenuMusic, menu, 1.0f},
                            {Type::GameplayMusic, gameplay, 0.8f},
                            {Type::UIClick, click, 0.5f},
                            {Type::CoinCollect, coin, 1.0f}});
    }
    void frames(int n) { testutil::runFrames(world, n, kDt); }

    MemoryFileSystem disk;
    World world;
    // Each clip has its own frequency, so captured sound can be matched to its track. The lengths
    // matter too: the click lasts only 5 frames, the coin 50.
    AudioClipPtr menu = sine("menu", 300, 4.0f);
    AudioClipPtr gameplay = sine("gameplay", 500, 4.0f);
    AudioClipPtr click = sine("click", 1000, 0.1f);
    AudioClipPtr coin = sine("coin", 1500, 1.0f);
};
}  // namespace

TEST_F(SoundManagerTest, AFreshInstallationStartsWithDefaultVolumesAndBuildsItsSources) {
    SoundManager* sm = standardManager();
    EXPECT_FLOAT_EQ(sm->musicVolume, 0.7f);
    EXPECT_FLOAT_EQ(sm->sfxVolume, 1.0f);
    ASSERT_EQ(sm->sfxPool().size(), 8u);
    for (int i = 0; i < 8; ++i) {
        AudioSource* s = sm->sfxPool()[static_cast<size_t>(i)];
        EXPECT_EQ(s->object().name, "SFX_Source_" + std::to_string(i));
        // Effect sources sit on child objects so that each can be moved to where its sound
        // happens. The two music sources are flat and share the manager's own object.
        EXPECT_EQ(s->object().parent(), &sm->object());
        EXPECT_FALSE(s->playOnStart);
        EXPECT_FALSE(s->isPlaying());
    }
    for (AudioSource* m : {sm->musicSourceA(), sm->musicSourceB()}) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(&m->object(), &sm->object());
        EXPECT_TRUE(m->loop);
        EXPECT_FALSE(m->playOnStart);
        EXPECT_FLOAT_EQ(m->spatialBlend, 0.0f);
        EXPECT_FLOAT_EQ(m->volume, 0.0f);
        EXPECT_FALSE(m->isPlaying());
    }
    EXPECT_EQ(sm->activeMusicSource(), sm->musicSourceA());
    EXPECT_FALSE(sm->currentMusic().has_value());
    EXPECT_EQ(SoundManager::Instance.get(), sm);
}

TEST_F(SoundManagerTest, StoredVolumesAreReadBackAndKeptInRange) {
    struct Case {
        const char* stored;  // prefs.json content
        float music, sfx;
    };
    // The last row also leaves SFXVolume out, so it covers a missing key as well as a wrong type.
    const Case cases[] = {
        {R"({"MusicVolume": 0.3, "SFXVolume": 0.6})", 0.3f, 0.6f},
        {R"({"MusicVolume": 5.0, "SFXVolume": -1.0})", 1.0f, 0.0f},  // hand-edited: clamped
        {R"({"MusicVolume": 1, "SFXVolume": 0})", 1.0f, 0.0f},       // integers read as floats
        {R"({"MusicVolume": "loud"})", 0.7f, 1.0f},                  // wrong type: the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        disk.putDurable("/data/prefs.json", c.stored);
        // Opening again makes the store take in the file just written.
        PreferenceStore::instance().open("/data", &disk);
        // A new world for each case: its manager goes with it at the end of the pass, which leaves
        // the next one free to become the single instance.
        World w;
        auto* sm = w.createObject("SoundManager")->addComponent<SoundManager>();
        w.frame(kDt);
        EXPECT_FLOAT_EQ(sm->musicVolume, c.music);
        EXPECT_FLOAT_EQ(sm->sfxVolume, c.sfx);
    }
}

TEST_F(SoundManagerTest, SettingVolumesClampsAndStoresThem) {
    struct Case {
        float given, kept;
    };
    // The order matters: the last case leaves both volumes at 0, the value the check after the
    // loop compares with.
    for (Case c : {Case{0.4f, 0.4f}, Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.0f, 0.0f}}) {
        // The first pass creates the manager and later passes reuse it. A second one in the same
        // world would destroy itself.
        SoundManager* sm = SoundManager::Instance.get() ? SoundManager::Instance.get() : standardManager();
        sm->SetSFXVolume(c.given);
        sm->SetMusicVolume(c.given);
        EXPECT_FLOAT_EQ(sm->sfxVolume, c.kept) << c.given;
        EXPECT_FLOAT_EQ(sm->musicVolume, c.kept) << c.given;
        // The fallback of -1 lies outside the valid range, so a value that was never stored fails
        // the check.
        EXPECT_FLOAT_EQ(PreferenceStore::instance().getFloat("SFXVolume", -1), c.kept) << c.given;
        EXPECT_FLOAT_EQ(PreferenceStore::instance().getFloat("MusicVolume", -1), c.kept) << c.given;
    }
    // Not a number: ignored, nothing stored.
    SoundManager::Instance->SetMusicVolume(NAN);
    // Still the 0 from the last case. NaN needs its own test in the setter, because every
    // comparison with it is false and a plain clamp would let it through.
    EXPECT_FLOAT_EQ(SoundManager::Instance->musicVolume, 0.0f);
}

TEST_F(SoundManagerTest, TheFirstUsableEntryOfATypeWins) {
    AudioClipPtr second = sine("second", 700, 1.0f);
    SoundManager* sm = makeManager({{Type::UIClick, nullptr, 1.0f},  // no clip: skipped
                                    {Type::UIClick, click, 0.5f},
                                    {Type::UIClick, second, 0.9f},
                                    {Type::CoinCollect, coin, 0.3f},
                                    {Type::CoinCollect, second, 1.0f}});
    ASSERT_NE(sm->entryFor(Type::UIClick), nullptr);
    EXPECT_EQ(sm->entryFor(Type::UIClick)->clip, click);
    EXPECT_FLOAT_EQ(sm->entryFor(Type::UIClick)->volume, 0.5f);
    // The later coin entry is louder, yet position in the list decides, not volume.
    EXPECT_EQ(sm->entryFor(Type::CoinCollect)->clip, coin);
    EXPECT_EQ(sm->entryFor(Type::LevelUp), nullptr);

    // Types without an entry are ignored by every play operation.
    sm->PlaySFX(Type::LevelUp);
    sm->PlaySFXAtPosition(Type::CrashImpact, {1, 2, 3}, 1.0f);
    sm->PlayMusic(Type::ChaseMusic);
    sm->PlayOneShotClip(nullptr, {}, 1.0f, 0.0f);
    for (AudioSource* s : sm->sfxPool()) EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(sm->currentMusic().has_value());
    EXPECT_FALSE(sm->musicSourceA()->isPlaying() || sm->musicSourceB()->isPlaying());
}

TEST_F(SoundManagerTest, EffectsGoToTheFirstFreeSourceAndAFullPoolReusesSourceZero) {
    SoundManager* sm = standardManager();
    sm->object().setPosition({10, 0, 5});
    std::vector<AudioSource*> pool = sm->sfxPool();
    for (int i = 0; i < 8; ++i) sm->PlaySFX(Type::CoinCollect);
    for (AudioSource* s : pool) EXPECT_TRUE(s->isPlaying());
    // 10 frames are 0.2 s, so the 1 s coin effects are all still running and the pool stays full.
    frames(10);
    float runningTime = pool[0]->time();
    EXPECT_GT(runningTime, 0.15f);

    // The ninth effect cuts off source 0 and plays there from the start.
    sm->PlaySFX(Type::UIClick);
    EXPECT_EQ(pool[0]->clip, click);
    // Read before another frame runs. A source that had kept its old position would still show
    // about 0.2 s.
    EXPECT_LT(pool[0]->time(), 1e-4f);
    for (size_t i = 1; i < pool.size(); ++i) EXPECT_EQ(pool[i]->clip, coin);

    // Once source 3 is free, the next effect goes there, not to the busy ones before it.
    pool[3]->stop();
    sm->PlaySFXAtPosition(Type::UIClick, {1, 2, 3}, 0.75f);
    EXPECT_EQ(pool[3]->clip, click);
    // The point is used as given, not added to the manager's own {10, 0, 5}.
    EXPECT_EQ(pool[3]->object().position(), (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(pool[3]->spatialBlend, 0.75f);

    // Flat effects play at the manager's position.
    pool[5]->stop();
    sm->PlaySFX(Type::CoinCollect);
    EXPECT_EQ(pool[5]->object().position(), (Vec3{10, 0, 5}));
    EXPECT_FLOAT_EQ(pool[5]->spatialBlend, 0.0f);
}

TEST_F(SoundManagerTest, EffectVolumesAreEntryOrGivenVolumeTimesTheEffectsVolume) {
    SoundManager* sm = standardManager();
    sm->SetSFXVolume(0.5f);
    std::vector<AudioSource*> pool = sm->sfxPool();
    sm->PlaySFX(Type::UIClick);  // entry 0.5
    EXPECT_FLOAT_EQ(pool[0]->volume, 0.25f);
    // A clip played directly uses the given volume, not its entry: 0.8 × 0.5 = 0.4, where the coin
    // entry's 1.0 would have given 0.5.
    sm->PlayOneShotClip(coin, {0, 0, 4}, 0.8f, 1.0f);
    EXPECT_FLOAT_EQ(pool[1]->volume, 0.4f);
    EXPECT_FLOAT_EQ(pool[1]->spatialBlend, 1.0f);
    EXPECT_EQ(pool[1]->clip, coin);
    // Changing the setting leaves effects already playing as they are.
    sm->SetSFXVolume(1.0f);
    // An effect's volume is fixed when it starts. Music differs: its source follows the setting
    // while it plays.
    EXPECT_FLOAT_EQ(pool[1]->volume, 0.4f);
}

TEST_F(SoundManagerTest, AnEmptyPoolPlaysNothing) {
    auto* sm = world.createObject("SoundManager")->addComponent<SoundManager>();
    // Set before the first frame, because the pool is built then.
    sm->sfxPoolSize = 0;
    sm->sounds = {{Type::UIClick, click, 1.0f}};
    world.frame(kDt);
    sm->PlaySFX(Type::UIClick);
    // With no sources at all, the rule that a full pool reuses source 0 has nothing to fall back
    // on, so both play paths must give up first.
    sm->PlayOneShotClip(click, {}, 1.0f, 0.0f);
    EXPECT_TRUE(sm->sfxPool().empty());
    EXPECT_EQ(sm->object().childCount(), 0);
}

TEST_F(SoundManagerTest, MusicCrossFadesLinearlyOverTheFadeDuration) {
    SoundManager* sm = standardManager();
    sm->PlayMusic(Type::MenuMusic);
    AudioSource* a = sm->musicSourceA();
    AudioSource* b = sm->musicSourceB();
    // The first track goes to B (A starts as the active one and gives way).
    EXPECT_EQ(sm->activeMusicSource(), b);
    EXPECT_EQ(b->clip, menu);
    EXPECT_TRUE(b->isPlaying());
    frames(30);  // 0.6 s of 1.2
    // Fade progress × entry volume × music volume: 0.5 × 1.0 × 0.7 = 0.35.
    EXPECT_NEAR(b->volume, 0.5f * 1.0f * 0.7f, 1e-3f);
    frames(30);
    EXPECT_NEAR(b->volume, 0.7f, 1e-4f);

    sm->PlayMusic(Type::GameplayMusic);
    // The two sources swap roles with every new track: the idle one takes the new clip and fades
    // in while the other fades out.
    EXPECT_EQ(sm->activeMusicSource(), a);
    EXPECT_EQ(a->clip, gameplay);
    frames(30);
    // Half-way, A is at 0.5 × 0.8 × 0.7 = 0.28 while B has dropped from 0.7 to 0.35.
    EXPECT_NEAR(a->volume, 0.5f * 0.8f * 0.7f, 1e-3f);
    EXPECT_NEAR(b->volume, 0.5f * 0.7f, 1e-3f);
    EXPECT_TRUE(b->isPlaying());
    // One frame more than the fade's 60, so that rounding in the summed frame times cannot leave
    // it just short of its end.
    frames(31);
    EXPECT_NEAR(a->volume, 0.8f * 0.7f, 1e-4f);
    EXPECT_FALSE(b->isPlaying());  // faded out, then stopped
    EXPECT_EQ(sm->currentMusic(), Type::GameplayMusic);
}

TEST_F(SoundManagerTest, PlayingTheCurrentTrackAgainDoesNotRestartIt) {
    SoundManager* sm = standardManager();
    sm->PlayMusic(Type::GameplayMusic);
    frames(40);
    AudioSource* active = sm->activeMusicSource();
    float t = active->time();
    sm->PlayMusic(Type::GameplayMusic);
    EXPECT_EQ(sm->activeMusicSource(), active);
    frames(5);
    // Checks that the position moved on by exactly the five frames, from 0.8 s to 0.9 s, even
    // though the second call came during the fade-in.
    EXPECT_NEAR(active->time(), t + 5 * kDt, 1e-3f);
}

TEST_F(SoundManagerTest, StopMusicFadesBothSourcesOutAndStopsThem) {
    SoundManager* sm = standardManager();
    sm->PlayMusic(Type::MenuMusic);
    frames(20);
    sm->PlayMusic(Type::GameplayMusic);  // mid-fade: both sound
    frames(10);
    sm->StopMusic();
    // The current track is cleared at the call, while both sources go on sounding until their
    // fade-out ends.
    EXPECT_FALSE(sm->currentMusic().has_value());
    frames(61);
    EXPECT_FALSE(sm->musicSourceA()->isPlaying());
    EXPECT_FALSE(sm->musicSourceB()->isPlaying());
    EXPECT_FLOAT_EQ(sm->musicSourceA()->volume, 0.0f);
    // After a stop the same track can start again.
    sm->PlayMusic(Type::GameplayMusic);
    // This works because StopMusic cleared the current track. Otherwise the call would count as a
    // repeat of the playing track and do nothing.
    EXPECT_EQ(sm->currentMusic(), Type::GameplayMusic);
    EXPECT_TRUE(sm->activeMusicSource()->isPlaying());
}

TEST_F(SoundManagerTest, MusicVolumeAppliesToThePlayingTrackAtOnce) {
    SoundManager* sm = standardManager();
    sm->PlayMusic(Type::GameplayMusic);
    frames(10);  // still fading in
    sm->SetMusicVolume(1.5f);
    EXPECT_FLOAT_EQ(sm->musicVolume, 1.0f);
    EXPECT_FLOAT_EQ(PreferenceStore::instance().getFloat("MusicVolume"), 1.0f);
    // The fade was only 0.2 s into its 1.2 s, yet the source jumps straight to 0.8 × 1.0.
    EXPECT_FLOAT_EQ(sm->activeMusicSource()->volume, 0.8f);  // the entry volume
    // Together with the first 10 frames this goes past the end of the fade, so a fade still
    // running would have overwritten the volume by now.
    frames(60);
    EXPECT_FLOAT_EQ(sm->activeMusicSource()->volume, 0.8f);  // the fade-in does not take it back
    sm->SetMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(sm->activeMusicSource()->volume, 0.4f);
}

TEST_F(SoundManagerTest, FadesRunWhileTheGameIsPaused) {
    SoundManager* sm = standardManager();
    // With a time scale of 0, game time stands still. The fade can only finish if it counts
    // unscaled time.
    world.clock().timeScale = 0.0f;
    sm->PlayMusic(Type::MenuMusic);
    frames(61);
    EXPECT_NEAR(sm->activeMusicSource()->volume, 0.7f, 1e-4f);
}

TEST_F(SoundManagerTest, ASecondManagerDestroysItselfAndTheFirstSurvivesSceneLoads) {
    World::registerScene("SoundTestA", [](Scene&) {});
    World::registerScene("SoundTestB", [](Scene& s) {
        auto* dup = s.createObject("SoundManager")->addComponent<SoundManager>();
        // The odd pool size marks the duplicate: had it taken over, the pool check at the end
        // would find 2 sources instead of 8.
        dup->sfxPoolSize = 2;
    });
    // Must exist before the scenes load, since the manager that is there first is the one that
    // stays.
    SoundManager* sm = standardManager();
    sm->PlayMusic(Type::MenuMusic);
    frames(5);
    AudioSource* music = sm->activeMusicSource();
    float t = music->time();
    ASSERT_TRUE(world.loadScene("SoundTestA"));
    frames(1);
    ASSERT_TRUE(world.loadScene("SoundTestB"));  // brings a second manager along
    // Gives the second manager frames in which to set up, find the first one and be gone before
    // the count.
    frames(2);
    EXPECT_EQ(SoundManager::Instance.get(), sm);
    EXPECT_EQ(world.findObjectsOfType<SoundManager>().size(), 1u);
    EXPECT_TRUE(music->isPlaying());
    // One frame after the first load and two after the second make 0.06 s. A restart or a pause
    // during a load would break this sum.
    EXPECT_NEAR(music->time(), t + 3 * kDt, 1e-3f);  // music ran on across both loads
    EXPECT_EQ(sm->sfxPool().size(), 8u);
}

TEST_F(SoundManagerTest, WhatIsHeardCrossFadesFromOneTrackToTheOther) {
    AudioDeviceOptions o;
    // The device runs at the clips' own rate, which is also the rate the frequency measurements
    // below are given.
    o.loopbackSampleRate = kRate;
    AudioSystem& audio = AudioSystem::install(world, AudioBackend::Loopback, o);
    ASSERT_NE(audio.loopback(), nullptr);
    SoundManager* sm = standardManager();
    sm->SetMusicVolume(1.0f);
    // Runs n frames and returns only what was heard in them, since the capture is emptied first.
    // Calls that ignore the result just let time pass.
    auto heard = [&](int n) {
        audio.loopback()->setCapture(true);
        audio.loopback()->clearCaptured();
        frames(n);
        return audio.loopback()->captured();
    };
    sm->PlayMusic(Type::MenuMusic);
    // Skips the whole 1.2 s fade-in, so the next capture holds the track at a steady level.
    heard(60);
    std::vector<float> menuOnly = heard(5);
    EXPECT_NEAR(testaudio::rms(menuOnly, 300), testaudio::sineRms(0.5f), 0.005f);
    EXPECT_NEAR(testaudio::frequency(menuOnly, kRate), 300, 3);

    sm->PlayMusic(Type::GameplayMusic);
    // 29 frames put the next two-frame capture around the middle of the 60-frame fade.
    heard(29);
    // Half-way both tracks sound at half their level: 300 Hz at 0.5 and 500 Hz at 0.5 × 0.8.
    std::vector<float> middle = heard(2);
    // Tones of different frequency add in power, not in amplitude: the square root of 0.177² +
    // 0.141² is about 0.226, whereas adding the levels would give 0.318.
    float expected =
        std::sqrt(std::pow(testaudio::sineRms(0.25f), 2.0f) + std::pow(testaudio::sineRms(0.2f), 2.0f));
    EXPECT_NEAR(testaudio::rms(middle, 300), expected, 0.01f);
    // Brings the total to 71 frames since the change of track, so the first track is silent and
    // stopped before the next measurement.
    heard(40);
    std::vector<float> gameplayOnly = heard(5);
    EXPECT_NEAR(testaudio::rms(gameplayOnly, 300), testaudio::sineRms(0.5f) * 0.8f, 0.005f);
    EXPECT_NEAR(testaudio::frequency(gameplayOnly, kRate), 500, 3);

    // An effect on top, at entry volume × effects volume.
    sm->StopMusic();
    // Waits out the fade to silence, so that the coin is measured alone.
    heard(70);
    sm->SetSFXVolume(0.5f);
    sm->PlaySFX(Type::CoinCollect);
    std::vector<float> coinHeard = heard(5);
    // Entry volume 1.0 × effects volume 0.5 halves the clip's level. The music volume of 1.0 plays
    // no part.
    EXPECT_NEAR(testaudio::rms(coinHeard, 300), testaudio::sineRms(0.5f) * 0.5f, 0.005f);
}

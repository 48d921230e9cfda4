// SceneMusicAutoPlay: which music each scene name starts, and that a track already playing is
// not restarted by a reload.
#include <gtest/gtest.h>

#include "engine/audio/Synth.h"
#include "engine/platform/MemoryFileSystem.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/audio/SceneMusicAutoPlay.h"
#include "game/audio/SoundManager.h"

using namespace eng;
using taxi::SceneMusicAutoPlay;
using taxi::SoundManager;
using Type = SoundManager::SoundType;

namespace {
constexpr float kDt = 0.02f;

void withAutoPlay(Scene& s) { s.createObject("Music")->addComponent<SceneMusicAutoPlay>(); }

class SceneMusicTest : public testing::Test {
protected:
    // The store is opened before the manager's first frame, because that is when the manager reads
    // its stored volumes.
    void SetUp() override {
        PreferenceStore::instance().open("/data", &disk);
        for (const char* name : {"Menu", "Gameplay", "Game", "Garage", "Empty"})
            World::registerScene(name, std::string(name) == "Empty" ? SceneBuilder([](Scene&) {})
                                                                    : SceneBuilder(withAutoPlay));
        // One 3 s clip serves both entries. The tests tell the tracks apart by type, never by
        // sound.
        AudioClipPtr clip = synth::toClip("m", synth::tone(200, 3.0f, synth::Wave::Sine, 0.5f, 8000), 8000);
        auto* sm = world.createObject("SoundManager")->addComponent<SoundManager>();
        sm->sounds = {{Type::MenuMusic, clip, 1.0f}, {Type::GameplayMusic, clip, 1.0f}};
        // The manager sets itself up in this frame, so Instance is usable once a test body starts.
        world.frame(kDt);
    }
    // The store is global and works on this fixture's disk, so it is closed while the disk still
    // exists.
    void TearDown() override { PreferenceStore::instance().close(); }

    MemoryFileSystem disk;
    World world;
};
}  // namespace

TEST_F(SceneMusicTest, EachSceneNamePlaysItsMusic) {
    struct Case {
        const char* scene;
        std::optional<Type> music;
    };
    const Case cases[] = {{"Menu", Type::MenuMusic},
                          {"Gameplay", Type::GameplayMusic},
                          {"Game", Type::GameplayMusic},
                          {"Garage", std::nullopt}};
    for (const Case& c : cases) {
        // Clears the current track before each load. Otherwise "Game" would pass on the music left
        // by "Gameplay", and "Garage" would still show a track.
        SoundManager::Instance->StopMusic();
        ASSERT_TRUE(world.loadScene(c.scene));
        world.frame(kDt);
        EXPECT_EQ(SoundManager::Instance->currentMusic(), c.music) << c.scene;
    }
}

TEST_F(SceneMusicTest, ReloadingTheCityKeepsItsTrackPlayingWithoutARestart) {
    ASSERT_TRUE(world.loadScene("Gameplay"));
    // 80 frames are 1.6 s, longer than the 1.2 s fade-in, so the track has reached its full volume
    // before the reloads.
    for (int i = 0; i < 80; ++i) world.frame(kDt);
    AudioSource* track = SoundManager::Instance->activeMusicSource();
    float t = track->time();
    ASSERT_TRUE(world.loadScene("Game"));
    world.frame(kDt);
    ASSERT_TRUE(world.loadScene("Gameplay"));
    world.frame(kDt);
    EXPECT_EQ(SoundManager::Instance->activeMusicSource(), track);
    // Two frames have passed since t was read, so about 1.64 s is expected. A restarted track
    // would be near zero. The 3 s clip has not wrapped round yet.
    EXPECT_NEAR(track->time(), t + 2 * kDt, 1e-3f);
    // Entry volume 1.0 times the default music volume 0.7. A fresh fade would show as a lower
    // value.
    EXPECT_NEAR(track->volume, 0.7f, 1e-4f);
}

TEST_F(SceneMusicTest, AnAutoPlayKeptAcrossScenesHearsEveryLoadWhileEnabled) {
    // Scenes without their own auto-play: only the kept one can start music.
    World::registerScene("Menu", [](Scene&) {});
    // Registering a name again replaces the builder that SetUp gave it.
    World::registerScene("Gameplay", [](Scene&) {});
    SceneObject* keeper = world.createObject("MusicKeeper");
    auto* autoPlay = keeper->addComponent<SceneMusicAutoPlay>();
    world.keepAcrossScenes(keeper);
    world.frame(kDt);
    EXPECT_FALSE(SoundManager::Instance->currentMusic().has_value());  // first frame in "Untitled"
    ASSERT_TRUE(world.loadScene("Menu"));
    EXPECT_EQ(SoundManager::Instance->currentMusic(), Type::MenuMusic);  // at the load, before any frame
    // Disabled before the next load, so neither the load itself nor the frame after it may start
    // music.
    autoPlay->setEnabled(false);
    SoundManager::Instance->StopMusic();
    ASSERT_TRUE(world.loadScene("Gameplay"));
    world.frame(kDt);
    EXPECT_FALSE(SoundManager::Instance->currentMusic().has_value());
}

// Uses no fixture, because SetUp would create a manager. It registers "Menu" itself, since the
// test before may have left an empty builder under that name.
TEST(SceneMusicAutoPlay, NothingHappensWithoutASoundManager) {
    World world;
    World::registerScene("Menu", withAutoPlay);
    ASSERT_EQ(SoundManager::Instance.get(), nullptr);
    ASSERT_TRUE(world.loadScene("Menu"));
    world.frame(kDt);
    SUCCEED();
}

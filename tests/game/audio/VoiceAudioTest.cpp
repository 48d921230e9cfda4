// Voices of pedestrians, passengers and the player: the crowd's shared quiet time, cooldowns,
// passenger lines and their lengths, one player line at a time, and the wanted level's remarks.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "game/audio/NPCVoiceAudio.h"
#include "game/audio/PlayerVoiceAudio.h"
#include "game/audio/SoundManager.h"
#include "game/signals/GameSignals.h"
#include "tests/game/audio/AudioSceneFixture.h"

namespace taxi::test {
namespace {

constexpr float kDt = 0.02f;

class Voices : public AudioScene {
protected:
    eng::SceneObject* player = nullptr;

    void SetUp() override {
        AudioScene::SetUp();
        player = world.createObject("Player");
        player->tag = "Player";
    }
    NPCVoiceAudio* pedestrian(const eng::Vec3& at) {
        eng::SceneObject* o = world.createObject("Pedestrian");
        o->setPosition(at);
        auto* v = o->addComponent<NPCVoiceAudio>();
        v->ambientLines = {sine(300, 0.5f)};
        v->reactionLines = {sine(500, 0.5f)};
        v->ambientChance = 1.0f;
        return v;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
};

TEST_F(Voices, TwoPedestriansInRangeRunTheSharedQuietTimeOutTwiceAsFast) {
    struct Case {
        int inRange;
        float quietSeconds;  // 4 s counted down by every pedestrian in range
    };
    for (const Case& c : {Case{1, 4.0f}, Case{2, 2.0f}}) {
        SCOPED_TRACE(c.inRange);
        world.system<NPCVoiceAudio::SharedAmbientCooldown>().timer = 0;
        std::vector<NPCVoiceAudio*> crowd;
        for (int i = 0; i < c.inRange; ++i) crowd.push_back(pedestrian({static_cast<float>(i), 0, 5}));
        NPCVoiceAudio* farAway = pedestrian({0, 0, 40});  // out of range: does not count
        frames(1);
        for (NPCVoiceAudio* v : crowd) EXPECT_GE(v->ambientTimer(), 8.0f - kDt);
        // Speaks when its own wait is over; from then on the whole crowd keeps quiet for a while.
        ASSERT_TRUE(framesUntil([&] { return crowd[0]->sharedCooldown() > 0; }, 2000));
        int quiet = 0;
        while (crowd[0]->sharedCooldown() > 0 && quiet < 1000) {
            frames(1);
            ++quiet;
        }
        EXPECT_NEAR(quiet * kDt, c.quietSeconds, 2 * kDt);
        for (NPCVoiceAudio* v : crowd) world.destroyImmediate(&v->object());
        world.destroyImmediate(&farAway->object());
    }
}

TEST_F(Voices, AHurtPedestrianCriesOutOncePerCooldown) {
    NPCVoiceAudio* v = pedestrian({0, 0, 2});
    v->ambientLines.clear();
    frames(1);
    v->PlayReaction();
    std::vector<float> first = heard(10, kDt);
    EXPECT_GT(rms(first, 960), 0.05f);
    frames(30);  // 0.8 s after the first cry: the line is over, the cooldown is not
    v->PlayReaction();
    EXPECT_LT(rms(heard(10, kDt)), 0.001f);
    frames(40);  // past 1.5 s
    v->PlayReaction();
    EXPECT_GT(rms(heard(10, kDt), 960), 0.05f);
}

TEST_F(Voices, PassengerLinesReturnTheirLengthAndAreHeardWhereTheyAreSaid) {
    NPCVoiceAudio* v = pedestrian({0, 0, 2});
    v->ambientLines.clear();
    frames(1);
    EXPECT_EQ(v->PlayPickupVoice(), 0.0f);  // no pickup lines
    v->pickupLines = {nullptr};
    EXPECT_EQ(v->PlayPickupVoice(), 0.0f);  // an empty slot says nothing
    EXPECT_LT(rms(heard(5, kDt)), 0.001f);

    v->arrivalLines = {sine(400, 0.75f)};
    EXPECT_FLOAT_EQ(v->PlayArrivalVoice(), 0.75f);  // own source without a sound manager
    EXPECT_GT(rms(heard(5, kDt), 960), 0.05f);
    frames(50);

    // With a sound manager the line goes through its pool, at the car it is said in.
    auto* sm = world.createObject("SoundManager")->addComponent<SoundManager>();
    frames(1);
    ASSERT_EQ(SoundManager::Instance.get(), sm);
    v->PlayArrivalVoice(eng::Vec3{0, 0, 600});  // beyond the pool sources' hearing
    EXPECT_LT(rms(heard(5, kDt)), 0.001f);
    bool pooled = false;
    for (eng::AudioSource* s : sm->sfxPool()) pooled = pooled || s->isPlaying();
    EXPECT_TRUE(pooled);
}

class PlayerVoice : public Voices {
protected:
    PlayerVoiceAudio* voice = nullptr;
    eng::AudioClipPtr enter = sine(200, 1), crash = sine(300, 1), spotted = sine(400, 1),
                      crime = sine(500, 1), chase = sine(600, 1), deliver = sine(700, 0.5f),
                      farewell = sine(800, 0.5f);

    void SetUp() override {
        Voices::SetUp();
        voice = player->addComponent<PlayerVoiceAudio>();
        voice->enterCarLines = {enter};
        voice->crashLines = {crash};
        voice->policeSpottedLines = {spotted};
        voice->crimeLines = {crime};
        voice->chaseLines = {chase};
        voice->passengerDeliverLines = {deliver};
        voice->conversationEndLines = {farewell};
        frames(1);
    }
    void wanted(int level) { GameSignals::of(world).wantedLevelChanged.invoke(level); }
};

TEST_F(PlayerVoice, ANewLineCutsTheOldOneOff) {
    voice->PlayEnterCarVoice();
    frames(10);
    voice->PlayCrashVoice();
    EXPECT_EQ(voice->currentLine(), crash);
    // Only the crash line is heard: one 300 Hz sine at full volume.
    std::vector<float> s = heard(10, kDt);
    EXPECT_NEAR(rms(s, 960), sineRms(0.5f), 0.01f);
    voice->PlayCrashVoice();  // within 1.2 s: nothing new
    voice->PlayEnterCarVoice();
    EXPECT_EQ(voice->currentLine(), enter);
}

TEST_F(PlayerVoice, TheWantedLevelBringsSpottedAndCrimeLinesButNotOnTheWayDown) {
    struct Step {
        int level;
        float waitAfter;
        eng::AudioClipPtr said;  // null: the line before goes on
    };
    const Step steps[] = {
        {1, 0.5f, spotted},  // 0 -> 1: spotted
        {3, 0.5f, crime},    // 1 -> 3: a crime
        {2, 0.5f, nullptr},  // 3 -> 2: nothing
        {4, 0.5f, nullptr},  // a second rise within 4 s: quiet
        {5, 0.0f, crime},    // after the cooldown
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.level);
        eng::AudioClipPtr before = voice->currentLine();
        if (st.level == 5) frames(200);
        wanted(st.level);
        EXPECT_EQ(voice->currentLine(), st.said ? st.said : before);
        frames(static_cast<int>(st.waitAfter / kDt));
    }
}

TEST_F(PlayerVoice, WhileWantedTheChaseBringsRemarksAndADeliveryEndsWithAFarewell) {
    wanted(1);
    EXPECT_EQ(voice->currentLine(), spotted);
    frames(static_cast<int>(14.5f / kDt));  // the chase wait is drawn from 6..14 s
    EXPECT_EQ(voice->currentLine(), chase);
    wanted(0);
    voice->PlayPassengerDeliverVoice();
    EXPECT_EQ(voice->currentLine(), deliver);
    frames(100);  // 2 s: a second delivery starts the farewell wait afresh
    voice->PlayPassengerDeliverVoice();
    frames(100);
    EXPECT_EQ(voice->currentLine(), deliver);
    frames(30);
    EXPECT_EQ(voice->currentLine(), farewell);
    frames(static_cast<int>(15.0f / kDt));  // no chase remarks once the level is 0
    EXPECT_EQ(voice->currentLine(), farewell);
}

}  // namespace
}  // namespace taxi::test

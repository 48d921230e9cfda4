// The progress record's rules: experience curve, level-ups, rank table, progress fractions.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/LocalDate.h"
#include "game/progress/GameData.h"

namespace {

using taxi::GameData;
using taxi::MissionEntry;

// Checks the arithmetic of GameData, which needs no scene. GetXPForLevel gives the price of
// leaving a level; AddXP and RecalculateLevel spend currentXP against it, 120 at level 1, 351 at
// level 2 and so on, and carry the rest. Rank and progress fraction then follow from the level
// reached. Extremes matter because a record can come from an edited file, so huge, negative and
// too short values have defined results.
TEST(GameData, ExperienceCurveMatchesTheListedValues) {
    struct Case {
        int level, xp;
    } cases[] = {
        {0, 0},     {-3, 0},     {1, 120},    {2, 351},    {3, 659},    {4, 1029},  {5, 1454},
        {10, 4258}, {20, 12467}, {30, 23373}, {50, 51592}, {60, 68441}, {64, 75642}};  // 64: the float
                                                                                       // product is exactly
                                                                                       // 75641.5, the tie
                                                                                       // goes to even
    for (auto& c : cases) EXPECT_EQ(GameData::GetXPForLevel(c.level), c.xp) << "level " << c.level;
    // Huge levels saturate instead of overflowing.
    EXPECT_EQ(GameData::GetXPForLevel(INT32_MAX), INT32_MAX);
}

// 500 XP at level 1: paying 120 leaves 380, paying 351 leaves 29 at level 3, which is below 659,
// so two levels are gained. A negative amount is simply subtracted, 10 - 50 = -40, and takes no
// level away.
TEST(GameData, AddXPLevelsUpAndCarriesTheRest) {
    struct Case {
        int level, xp, add;
        int gained, newLevel, newXP;
    } cases[] = {
        {1, 0, 120, 1, 2, 0},  {1, 0, 119, 0, 1, 119}, {1, 0, 500, 2, 3, 29},  // 120 + 351 consumed
        {1, 100, 20, 1, 2, 0}, {1, 0, 0, 0, 1, 0},     {2, 10, -50, 0, 2, -40},
    };
    for (auto& c : cases) {
        GameData d;
        d.playerLevel = c.level;
        d.currentXP = c.xp;
        EXPECT_EQ(d.AddXP(c.add), c.gained) << c.add;
        EXPECT_EQ(d.playerLevel, c.newLevel) << c.add;
        EXPECT_EQ(d.currentXP, c.newXP) << c.add;
        EXPECT_EQ(d.totalXPEarned, c.add);
    }
}

TEST(GameData, AddXPStopsPastTheLevelCapAndNeverOverflows) {
    GameData d;
    EXPECT_EQ(d.AddXP(INT32_MAX), 999);  // stops once the level passes 999
    EXPECT_EQ(d.playerLevel, 1000);
    EXPECT_EQ(d.totalXPEarned, INT32_MAX);
    // The total is already at the largest int, so these additions would wrap if the sum were not
    // limited.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.AddXP(INT32_MAX), 0);
    EXPECT_EQ(d.playerLevel, 1000);         // the cap holds however much more comes in
    EXPECT_EQ(d.totalXPEarned, INT32_MAX);  // saturated, not wrapped
    EXPECT_GE(d.currentXP, 0);

    // Here the XP is plentiful and the level is the largest int, so one more step up would
    // overflow playerLevel.
    GameData top;
    top.playerLevel = INT32_MAX;
    top.currentXP = INT32_MAX;
    top.AddXP(1);
    EXPECT_EQ(top.playerLevel, INT32_MAX);
}

TEST(GameData, RecalculateLevelNormalisesAnEditedRecord) {
    GameData d;
    d.currentXP = 500;
    d.totalXPEarned = 7;
    d.RecalculateLevel();
    EXPECT_EQ(d.playerLevel, 3);
    EXPECT_EQ(d.currentXP, 29);
    // Turning XP into levels earns nothing new, so the lifetime total stays as it was.
    EXPECT_EQ(d.totalXPEarned, 7);

    GameData zero;  // a level of 0 needs nothing and is passed at once
    zero.playerLevel = 0;
    zero.currentXP = 5;
    zero.RecalculateLevel();
    EXPECT_EQ(zero.playerLevel, 1);
    EXPECT_EQ(zero.currentXP, 5);

    // A level far below 1 is lifted to 1 at once instead of climbing there one level at a time.
    for (bool viaAddXP : {false, true}) {
        GameData low;
        low.playerLevel = INT32_MIN;
        // Once at level 1, the 130 XP pay 120 and leave 10. AddXP reports 1, so the lift from
        // INT32_MIN to 1 does not count as levels gained.
        low.currentXP = 130;
        if (viaAddXP)
            EXPECT_EQ(low.AddXP(0), 1);
        else
            low.RecalculateLevel();
        EXPECT_EQ(low.playerLevel, 2) << viaAddXP;
        EXPECT_EQ(low.currentXP, 10) << viaAddXP;
    }

    // RecalculateLevel stops on reaching 999, whereas AddXP goes on to 1000.
    GameData capped;
    capped.playerLevel = 998;
    capped.currentXP = INT32_MAX;
    capped.RecalculateLevel();
    EXPECT_EQ(capped.playerLevel, 999);
}

TEST(GameData, RankTableHasItsThirteenRowsInOrder) {
    struct Row {
        int minLevel, maxLevel;
        const char* title;
        const char* color;
        const char* emoji;
        const char* description;
    } rows[] = {
        {1, 4, "شاگرد شوفر", "#9E9E9E", "🔰", "تازه پشت فرمون نشستی"},
        {5, 9, "تازهکار", "#FFFFFF", "🚕", "داری یاد میگیری"},
        {10, 14, "خطیباز", "#4CAF50", "🛣️", "مسیرها رو بلدی"},
        {15, 19, "شوفر", "#2196F3", "🚖", "برای خودت رانندهای شدی"},
        {20, 24, "دربستیرو", "#9C27B0", "🎯", "مسافرای خاص فقط با تو میان"},
        {25, 29, "پنجه طلا", "#FF9800", "✋", "دستفرمونت حرف نداره"},
        {30, 34, "لاییکش", "#F44336", "🏎️", "تو ترافیک جا نمیمونی"},
        {35, 39, "گرگ جاده", "#4A148C", "🐺", "همه ازت یاد میگیرن"},
        {40, 44, "کاپیتان", "#1976D2", "⚓", "فرمانده خیابونا"},
        {45, 49, "خلبان", "#FFD700", "🦅", "روی زمین پرواز میکنی"},
        {50, 54, "سلطان شهر", "#FFC107", "👑", "شهر مال توئه"},
        {55, 59, "افسانه آسفالت", "#B0C4DE", "🌟", "اسمت تو خیابونا پیچیده"},
        {60, -1, "خدای جاده", "#FF4500", "🔥", "کسی بهتر از تو نیست"},
    };
    // Addresses are collected, so the count comes out right only if GetRankForLevel returns
    // references to fixed rows and not to copies. Levels below 1 share the last row and add no
    // fourteenth.
    std::set<const GameData::RankInfo*> distinct;
    for (int level = -5; level <= 2000; ++level) distinct.insert(&GameData::GetRankForLevel(level));
    EXPECT_EQ(distinct.size(), 13u);
    for (auto& r : rows) {
        // Both ends of each range are tried. A maxLevel of -1 marks a row without an upper end, so
        // 100000 is used for it.
        int probe[] = {r.minLevel, r.maxLevel == -1 ? 100000 : r.maxLevel};
        for (int level : probe) {
            const auto& got = GameData::GetRankForLevel(level);
            EXPECT_EQ(got.minLevel, r.minLevel) << level;
            EXPECT_EQ(got.maxLevel, r.maxLevel) << level;
            EXPECT_EQ(got.title, r.title) << level;
            EXPECT_EQ(got.colorHex, r.color) << level;
            EXPECT_EQ(got.emoji, r.emoji) << level;
            EXPECT_EQ(got.description, r.description) << level;
        }
    }
    // Below the first row the last row answers.
    EXPECT_EQ(GameData::GetRankForLevel(0).minLevel, 60);
    EXPECT_EQ(GameData::GetRankForLevel(INT32_MIN).minLevel, 60);
    EXPECT_EQ(GameData::GetRankForLevel(59).minLevel, 55);
    GameData d;
    d.playerLevel = 5;
    EXPECT_EQ(&d.GetCurrentRank(), &GameData::GetRankForLevel(5));
}

TEST(GameData, ProgressFractions) {
    GameData d;
    d.currentXP = 60;
    // Level 1 needs 120 XP, so 60 is half. Results are held between 0 and 1.
    EXPECT_FLOAT_EQ(d.GetXPProgress(), 0.5f);
    d.currentXP = -10;
    EXPECT_FLOAT_EQ(d.GetXPProgress(), 0.0f);
    d.currentXP = 1000;
    EXPECT_FLOAT_EQ(d.GetXPProgress(), 1.0f);
    // Level 0 needs 0 XP, so there is nothing to divide by and the fraction is full. A mission
    // with target 0 goes the other way and gives 0.
    d.playerLevel = 0;
    EXPECT_FLOAT_EQ(d.GetXPProgress(), 1.0f);
    d.playerLevel = 4;
    EXPECT_EQ(d.GetXPForCurrentLevel(), 1029);
    EXPECT_EQ(d.GetXPForNextLevel(), 1454);

    MissionEntry m;
    EXPECT_FLOAT_EQ(m.Progress(), 0.0f);  // target 0
    m.targetValue = 4;
    m.currentValue = 1;
    EXPECT_FLOAT_EQ(m.Progress(), 0.25f);
    m.currentValue = 9;
    EXPECT_FLOAT_EQ(m.Progress(), 1.0f);
    m.targetValue = -2;
    EXPECT_FLOAT_EQ(m.Progress(), 0.0f);
}

TEST(GameData, CheckpointPositionAndMissionReset) {
    GameData d;
    EXPECT_EQ(d.GetCheckpointPosition(), eng::Vec3(0, 0, 0));
    d.SetCheckpointPosition({1.5f, -2.0f, 3.25f});
    EXPECT_EQ(d.lastCheckpointPosition, (std::vector<float>{1.5f, -2.0f, 3.25f}));
    EXPECT_EQ(d.GetCheckpointPosition(), eng::Vec3(1.5f, -2.0f, 3.25f));
    d.lastCheckpointPosition = {1.0f, 2.0f};  // too short, e.g. from an edited file
    EXPECT_EQ(d.GetCheckpointPosition(), eng::Vec3(0, 0, 0));

    // The clock stands one second before midnight, so the later step of one second moves the date
    // to 2024-05-02 and makes the stored reset date stale.
    eng::ScopedLocalClock clock(eng::LocalDateTime::make(2024, 5, 1, 23, 59, 59));
    EXPECT_TRUE(d.dailyMissions.NeedsReset());
    d.dailyMissions.lastResetDate = "2024-05-01";
    EXPECT_FALSE(d.dailyMissions.NeedsReset());
    eng::LocalClock::advanceFixed(1);
    EXPECT_TRUE(d.dailyMissions.NeedsReset());
}

}  // namespace

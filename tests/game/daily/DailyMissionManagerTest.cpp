// Daily missions: the draw and its rewards, the day check as the clock moves (also backwards),
// repairs of a damaged record, progress from the game signals, claiming once, and the manager's
// life across scene loads.
#include <set>

#include "game/daily/MissionSlotUI.h"
#include "game/daily/StoredDate.h"
#include "game/signals/GameSignals.h"
#include "tests/game/daily/DailyFixture.h"

namespace {

using dailytest::DailyFixture;
using dailytest::indic;
using taxi::DailyMissionManager;
using taxi::MissionEntry;
using taxi::MissionType;

// Rewards per target: base × (1 + b / (count − 1)), rounded half to even.
TEST(DailyMissionRewards, EveryTargetPaysItsShareOfTheBase) {
    // b picks the target within the template's list, counted from 0; coins and xp are the rounded
    // rewards expected for it.
    struct Case {
        MissionType type;
        int b, target, coins, xp;
    };
    // With four passenger targets and b = 1, the base of 100 coins gives 100 × 4/3 = 133 and 80 XP
    // gives 107. The last target of a kind pays double the base, such as 200 coins for 7
    // passengers.
    const Case cases[] = {
        {MissionType::DeliverPassengers, 0, 2, 100, 80},  {MissionType::DeliverPassengers, 1, 3, 133, 107},
        {MissionType::DeliverPassengers, 2, 5, 167, 133}, {MissionType::DeliverPassengers, 3, 7, 200, 160},
        {MissionType::EscapePolice, 0, 1, 150, 120},      {MissionType::EscapePolice, 1, 2, 225, 180},
        {MissionType::EscapePolice, 2, 3, 300, 240},      {MissionType::StealCar, 0, 1, 120, 100},
        {MissionType::StealCar, 1, 2, 180, 150},          {MissionType::StealCar, 2, 3, 240, 200},
        {MissionType::DriveDistance, 0, 500, 80, 60},     {MissionType::DriveDistance, 1, 1000, 107, 80},
        {MissionType::DriveDistance, 2, 2000, 133, 100},  {MissionType::DriveDistance, 3, 3000, 160, 120},
    };
    const auto templates = DailyMissionManager::DefaultTemplates();
    for (const Case& c : cases) {
        // The template is looked up by the number of the mission type, so the default templates
        // must stand in the order of the enum.
        const MissionEntry m = DailyMissionManager::MakeMission(templates[static_cast<int>(c.type)], c.b);
        SCOPED_TRACE(m.title + " target " + std::to_string(c.target));
        EXPECT_EQ(m.type, c.type);
        EXPECT_EQ(m.targetValue, c.target);
        EXPECT_EQ(m.rewardCoins, c.coins);
        EXPECT_EQ(m.rewardXP, c.xp);
        // The description holds the target in plain digits, unlike the reward line below, which is
        // searched for Arabic-Indic ones.
        EXPECT_NE(m.description.find(std::to_string(c.target)), std::string::npos) << m.description;
        // The row's reward line is formatted before it is shaped: the numbers are there.
        const std::string line = taxi::MissionSlotUI::RewardLine(m.rewardCoins, m.rewardXP);
        EXPECT_NE(line.find(indic(c.coins)), std::string::npos) << line;
        EXPECT_NE(line.find(indic(c.xp)), std::string::npos) << line;
        EXPECT_EQ(line.find('{'), std::string::npos) << line;
    }
}

TEST(DailyMissionTimer, CountsDownToMidnight) {
    struct Case {
        int h, m, s;
        const char* text;
    };
    // From 16:54:51, 5 minutes 9 seconds lead to 17:00:00 and 7 more hours to midnight. The result
    // also shows that each field is padded to two digits.
    const Case cases[] = {{23, 59, 59, "00:00:01"}, {0, 0, 1, "23:59:59"}, {16, 54, 51, "07:05:09"}};
    for (const Case& c : cases) {
        eng::ScopedLocalClock clock(eng::LocalDateTime::make(2025, 12, 31, c.h, c.m, c.s));
        EXPECT_EQ(taxi::StoredDate::countdown(eng::LocalClock::now().secondsUntilMidnight()), c.text);
    }
}

// Fixture for a world whose mission manager has already made its first draw. Tests change the
// missions in the record directly and then call the manager to see how it reacts.
class DailyMissions : public DailyFixture {
protected:
    DailyMissionManager* dm = addMissions();
    // The two frames let the manager start and draw, so a test finds three missions without asking
    // for the day check itself.
    void SetUp() override { g.frames(2); }
    // A reference into the live record, not a copy: writes through it are what the manager sees
    // next.
    std::vector<MissionEntry>& missions() { return data().dailyMissions.missions; }
};

TEST_F(DailyMissions, AFreshRecordDrawsThreeDistinctKindsKeptForTheDay) {
    ASSERT_EQ(missions().size(), 3u);
    std::set<MissionType> kinds;
    for (const auto& m : missions()) kinds.insert(m.type);
    EXPECT_EQ(kinds.size(), 3u);
    EXPECT_EQ(data().dailyMissions.lastResetDate, "2025-03-21");
    // A copy, because the restart reloads the list that missions() refers to.
    const auto drawn = missions();
    restart();
    // The date is still the same, so the check must leave the reloaded missions as they are.
    dm->CheckAndResetDaily();
    EXPECT_EQ(missions(), drawn);
}

TEST_F(DailyMissions, ANewDayDrawsAgainButAClockSetBackKeepsTheMissions) {
    struct Case {
        const char* name;
        eng::LocalDateTime from;
        int64_t advance;
        bool redraw;
    };
    // The same-evening case ends at 23:59:59, the last second of the day. The month-end case
    // reaches exactly 2025-03-01 00:00, and the year set back ends on 2024-01-02 because 2024 has
    // 366 days.
    const Case cases[] = {
        {"one second past midnight", eng::LocalDateTime::make(2025, 3, 21, 23, 59, 59), 1, true},
        {"same evening", eng::LocalDateTime::make(2025, 3, 21, 0, 0, 0), 86399, false},
        {"several days", eng::LocalDateTime::make(2025, 3, 21, 12), 5 * 86400, true},
        {"month end", eng::LocalDateTime::make(2025, 2, 28, 23, 0), 3600, true},
        {"year end", eng::LocalDateTime::make(2025, 12, 31, 23, 30), 1800, true},
        {"clock set back a day", eng::LocalDateTime::make(2025, 3, 21, 12), -86400, false},
        {"clock set back a year", eng::LocalDateTime::make(2025, 1, 1, 0, 0, 5), -365 * 86400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::LocalClock::setFixed(c.from);
        // Each case needs a stamp from its own start time. The year-end case leaves 2026-01-01
        // behind, and against that the next start, 2025-03-21, would itself look like a clock set
        // back.
        data().dailyMissions.lastResetDate.clear();
        dm->CheckAndResetDaily();
        missions()[0].currentValue = 1;  // marks the old draw
        const std::string stamp = data().dailyMissions.lastResetDate;
        eng::LocalClock::advanceFixed(c.advance);
        dm->CheckAndResetDaily();
        // A fresh mission starts at 0, so the mark tells a redraw from a kept list even if the new
        // draw happens to pick the same missions.
        EXPECT_EQ(missions()[0].currentValue == 0, c.redraw);
        // After a set-back the stamp keeps the later date instead of following the clock.
        EXPECT_EQ(data().dailyMissions.lastResetDate, c.redraw ? eng::LocalClock::todayText() : stamp);
    }
}

TEST_F(DailyMissions, AStoredMissionOfUnknownKindIsDroppedAndRedrawn) {
    // Valid kinds are 0 to 3. The values lie on both sides of that range, with 4 as the first one
    // past its end.
    for (int bad : {7, -1, 4}) {
        SCOPED_TRACE(bad);
        missions()[1].type = static_cast<MissionType>(bad);
        missions()[1].title = "broken";
        // A capture for each value, so that a message from one pass cannot satisfy the next.
        eng::LogCapture log;
        // Met in memory, or read back from the save (where the loader drops it).
        if (bad == 7) {
            // This value takes the path through the save, where the loader drops the mission with
            // its own message. The other two stay in memory and reach the day check, which logs
            // differently.
            restart();
            EXPECT_TRUE(log.containsSubstring("type: number out of range; mission dropped"));
        }
        // The stored date is still today's, so this is a repair and not a new day: the two good
        // missions stay and one is drawn.
        dm->CheckAndResetDaily();
        if (bad != 7) {
            EXPECT_TRUE(log.containsPrefix("DailyMissions: dropped stored mission 'broken' of unknown type"));
        }
        EXPECT_TRUE(log.contains("DailyMissions: drew 1 missing missions for today"));
        ASSERT_EQ(missions().size(), 3u);
        std::set<int> kinds;
        for (const auto& m : missions()) kinds.insert(static_cast<int>(m.type));
        EXPECT_EQ(kinds.size(), 3u);
        // A set of numbers is sorted, so checking the first and the last bounds them all.
        EXPECT_TRUE(*kinds.begin() >= 0 && *kinds.rbegin() <= 3);
        // Progress of every kind finds no stray entry.
        for (int t = 0; t <= 3; ++t) dm->UpdateProgress(static_cast<MissionType>(t), 1);
    }
}

TEST_F(DailyMissions, AnUnreadableResetDateIsNeverWithAWarning) {
    // The clock has not moved from the day of the draw, so losing this mark can come only from the
    // unreadable date.
    missions()[0].currentValue = 1;
    data().dailyMissions.lastResetDate = "21/03/2025";
    eng::LogCapture log;
    dm->CheckAndResetDaily();
    EXPECT_TRUE(log.containsSubstring("lastResetDate '21/03/2025' is not a date"));
    EXPECT_EQ(missions()[0].currentValue, 0);
    EXPECT_EQ(data().dailyMissions.lastResetDate, "2025-03-21");
}

// Four missions, one of each kind, so that every signal has something to count.
class DailyProgress : public DailyMissions {
protected:
    // The base runs first, so the manager's own draw is done before the list is replaced. The
    // stamp stays at today's date, and a later day check has no new day to act on.
    void SetUp() override {
        DailyMissions::SetUp();
        const auto t = DailyMissionManager::DefaultTemplates();
        // The index of a mission equals the number of its kind. The targets are 3 passengers, 1
        // escape, 2 cars and 500 metres, so a single escape completes its mission while one car
        // does not.
        missions() = {DailyMissionManager::MakeMission(t[0], 1), DailyMissionManager::MakeMission(t[1], 0),
                      DailyMissionManager::MakeMission(t[2], 1), DailyMissionManager::MakeMission(t[3], 0)};
        dm->OnMissionCompleted.add([this](const MissionEntry& m) { completed.push_back(m.title); });
    }
    std::vector<std::string> completed;
};

TEST_F(DailyProgress, TheGameSignalsCountTowardTheirKinds) {
    auto& sig = taxi::GameSignals::of(g.world());
    // Each delivery counts as one, whatever values the signal carries.
    sig.passengerDelivered.invoke(0, 30);
    sig.passengerDelivered.invoke(3, 60);
    sig.policeEscape.invoke();
    sig.carStolen.invoke(nullptr);
    struct Metres {
        float reported;
        int counted;
    };
    // Half to even: 2.5 counts 2, 3.5 counts 4; 0.4 counts nothing.
    for (Metres m : {Metres{0.4f, 0}, Metres{2.5f, 2}, Metres{3.5f, 6}}) {
        // Each report is rounded by itself and then added: 0 + 2 + 4 gives the 6 expected at the
        // end.
        sig.distanceDriven.invoke(m.reported);
        EXPECT_EQ(missions()[3].currentValue, m.counted);
    }
    EXPECT_EQ(missions()[0].currentValue, 2);
    EXPECT_EQ(missions()[1].currentValue, 1);
    EXPECT_TRUE(missions()[1].isCompleted);
    EXPECT_EQ(missions()[2].currentValue, 1);
    // The whole list is compared, so an announcement for a mission still short of its target would
    // fail here too.
    EXPECT_EQ(completed, std::vector<std::string>{"فرار از پلیس"});
    // Saved as it goes.
    gm->LoadGame();
    // No save was asked for, so the 6 read back must have been written while the signals were
    // handled.
    EXPECT_EQ(missions()[3].currentValue, 6);
}

TEST_F(DailyProgress, CompletionStopsAtTheTargetAndIsAnnouncedOnce) {
    dm->UpdateProgress(MissionType::DriveDistance, 10000);
    // The second call meets a completed mission: the value stays at 500 and the handler is not
    // called again.
    dm->UpdateProgress(MissionType::DriveDistance, 10000);
    EXPECT_EQ(missions()[3].currentValue, 500);
    EXPECT_EQ(completed, std::vector<std::string>{"رانندگی"});
}

TEST_F(DailyProgress, AClaimPaysOnceAndSurvivesARestart) {
    EXPECT_FALSE(dm->ClaimReward(3)) << "not completed yet";
    // With four missions the valid indexes are 0 to 3, and these two lie just outside.
    EXPECT_FALSE(dm->ClaimReward(-1));
    EXPECT_FALSE(dm->ClaimReward(4));
    dm->UpdateProgress(MissionType::DriveDistance, 500);
    // Taken before the claims, so the sums below show one payment of 80 coins and 60 XP after two
    // attempts.
    const int coins = data().coins, xp = data().totalXPEarned;
    EXPECT_TRUE(dm->ClaimReward(3));
    EXPECT_FALSE(dm->ClaimReward(3));
    EXPECT_EQ(data().coins, coins + 80);
    EXPECT_EQ(data().totalXPEarned, xp + 60);
    restart();
    EXPECT_TRUE(missions()[3].rewardClaimed);
    EXPECT_FALSE(dm->ClaimReward(3));
    EXPECT_EQ(data().coins, coins + 80);
    // One of the four missions is claimed, which is not enough.
    EXPECT_FALSE(dm->AllClaimed());
}

TEST_F(DailyProgress, DeveloperAidsProgressAndSkipTheDay) {
    eng::LogCapture log;
    // Forty steps are enough to finish all four missions.
    for (int i = 0; i < 40; ++i) dm->DEBUG_ProgressRandomMission();
    for (const auto& m : missions()) EXPECT_TRUE(m.isCompleted) << m.title;
    EXPECT_TRUE(log.contains("DEBUG: همه ماموریتها کامل شدن!"));
    dm->DEBUG_SkipToNextDay();
    // The skip replaces the four hand-made missions with an ordinary draw of three.
    EXPECT_EQ(missions().size(), 3u);
    for (const auto& m : missions()) EXPECT_EQ(m.currentValue, 0);
    // The skip leaves the clock alone, so the new draw is stamped with the same date.
    EXPECT_EQ(data().dailyMissions.lastResetDate, "2025-03-21");
}

TEST_F(DailyMissions, OneManagerHearsEverySceneAndLeavesNoHandlerBehind) {
    eng::World::registerScene("DailyTestCity", [](eng::Scene& s) {
        // A scene that brings its own copy, as every scene that needs the manager does.
        s.createObject("DailyMissionManager")->addComponent<DailyMissionManager>();
    });
    auto& sig = taxi::GameSignals::of(g.world());
    ASSERT_TRUE(g->loadScene("DailyTestCity"));
    g.frames(2);
    // The manager from before the load stays the instance, although the scene created another one.
    EXPECT_EQ(DailyMissionManager::Instance.get(), dm);
    // A second subscribed manager would show up as 2 here and would count each signal twice.
    EXPECT_EQ(sig.policeEscape.count(), 1u);
    // A copy of the kinds drawn, since which three of the four are present depends on the draw.
    const auto kinds = missions();
    sig.policeEscape.invoke();
    sig.carStolen.invoke(nullptr);
    sig.distanceDriven.invoke(100.0f);
    int counted = 0;
    for (const auto& m : missions()) counted += m.currentValue;
    // No delivery was signalled, so passengers add 0, a distance mission adds its 100 metres and
    // each other kind adds 1. A draw without passengers expects 102. None of these amounts exceeds
    // a target, so nothing is cut off.
    int expected = 0;
    for (const auto& m : kinds)
        expected += m.type == MissionType::DriveDistance       ? 100
                    : m.type == MissionType::DeliverPassengers ? 0
                                                               : 1;
    EXPECT_EQ(counted, expected);
    // The signals belong to the world and outlive the manager, so a handler left behind would call
    // into a destroyed object.
    g->destroyImmediate(&dm->object());
    EXPECT_TRUE(sig.policeEscape.empty());
    EXPECT_TRUE(sig.distanceDriven.empty());
    EXPECT_TRUE(sig.passengerDelivered.empty());
}

}  // namespace

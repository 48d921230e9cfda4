// The seven-day login reward: streak rules as the days pass (across a month and a year end), one
// claim a day, the mixed day 7, a clock set back, an unreadable date, and the panel's slots.
#include <cmath>

#include "engine/core/LocalDate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/daily/DailyLoginUI.h"
#include "tests/game/daily/DailyFixture.h"

namespace {

using dailytest::DailyFixture;
using dailytest::indic;
using taxi::DailyLoginManager;
using taxi::DailyLoginUI;
using taxi::DaySlotState;

// Sets a fixed clock to chosen dates and checks which day of the seven-day cycle the login manager
// pays. Most steps go through claimOn, which moves the clock, runs the day check and then claims.
// The streak and the last claim date live in the save record behind data(), so a test can place
// the player in mid-cycle by writing them before it asks the manager. The slot tests call static
// functions or a bare slot and need no world.
class DailyLogin : public DailyFixture {
protected:
    // The base constructor has already fixed the clock at 2025-03-21 09:00 and added the save and
    // game managers, so the login manager joins a world that has a record.
    DailyLoginManager* lm = g->createObject("DailyLoginManager")->addComponent<DailyLoginManager>();

    // The day a claim on that date pays, or 0 when it pays nothing.
    int claimOn(const char* date) {
        // The appended time completes the text to be parsed, so callers pass the date as
        // YYYY-MM-DD.
        eng::LocalClock::setFixed(*eng::LocalDateTime::parse(std::string(date) + " 10:00:00"));
        lm->CheckNewDay();
        auto r = lm->ClaimToday();
        // 0 can stand for no payment because paid days run from 1 to 7.
        return r ? r->day : 0;
    }
};

TEST_F(DailyLogin, ClaimsAlongTheDays) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> claims;  // date, day paid (0: nothing)
    };
    // Skipping 2025-03-19 makes the 20th pay day 1 again. In the set-back case the refused claims
    // leave the 25th as the last claim, so the 25th itself pays nothing and the 26th goes on with
    // day 3.
    const Case cases[] = {
        {"consecutive days, a gap restarts",
         {{"2025-03-17", 1}, {"2025-03-18", 2}, {"2025-03-20", 1}, {"2025-03-21", 2}}},
        {"twice the same day pays once", {{"2025-03-17", 1}, {"2025-03-17", 0}, {"2025-03-18", 2}}},
        {"across a month and a year end",
         {{"2025-12-30", 1}, {"2025-12-31", 2}, {"2026-01-01", 3}, {"2026-01-31", 1}, {"2026-02-01", 2}}},
        {"after day 7 the cycle restarts",
         {{"2025-03-01", 1},
          {"2025-03-02", 2},
          {"2025-03-03", 3},
          {"2025-03-04", 4},
          {"2025-03-05", 5},
          {"2025-03-06", 6},
          {"2025-03-07", 7},
          {"2025-03-08", 1}}},
        // A clock set back neither pays again nor wipes the streak.
        {"clock set back",
         {{"2025-03-24", 1},
          {"2025-03-25", 2},
          {"2025-03-24", 0},
          {"2025-03-20", 0},
          {"2025-03-25", 0},
          {"2025-03-26", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one manager and one record. Without the reset, the first case's claim on
        // 2025-03-21 would make the second case's 2025-03-17 look like a clock set back, which
        // pays nothing.
        lm->DEBUG_ResetStreak();
        for (auto [date, day] : c.claims) EXPECT_EQ(claimOn(date), day) << date;
    }
}

TEST_F(DailyLogin, DaySevenPaysTheMixedRewardAndShowsTheFirstSlotClaimed) {
    // Six days are claimed, the last one yesterday by the fixture's clock, so today's claim is the
    // seventh.
    data().dailyLoginStreak = 6;
    data().lastLoginRewardDate = "2025-03-20";
    const int coins = data().coins, xp = data().totalXPEarned;
    EXPECT_EQ(lm->GetCurrentCycleDay(), 7);
    auto r = lm->ClaimToday();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->day, 7);
    EXPECT_EQ(data().coins, coins + 600);
    EXPECT_EQ(data().totalXPEarned, xp + 400);
    EXPECT_EQ(data().dailyLoginStreak, 0);
    EXPECT_EQ(lm->GetCurrentCycleDay(), 1);
    // The streak is back at 0 as for a new player, so it is the claim date that blocks a second
    // claim today.
    EXPECT_FALSE(lm->CanClaimToday());
    // Day 1 and no claim left are the values just checked. Slots count from 0, so index 0 is the
    // first day.
    EXPECT_EQ(DailyLoginUI::SlotState(0, 1, false), DaySlotState::Claimed);
    EXPECT_EQ(DailyLoginUI::SlotState(1, 1, false), DaySlotState::Locked);
}

TEST_F(DailyLogin, AClaimSurvivesARestart) {
    ASSERT_EQ(claimOn("2025-03-21"), 1);
    // The same manager object stays in the world; what is tested is that the claim date and the
    // streak pass through the saved record.
    restart();
    EXPECT_FALSE(lm->CanClaimToday());
    EXPECT_EQ(claimOn("2025-03-21"), 0);
    EXPECT_EQ(claimOn("2025-03-22"), 2);
}

TEST_F(DailyLogin, AnUnreadableDateCountsAsNeverAndKeepsTheStreak) {
    data().dailyLoginStreak = 3;
    data().lastLoginRewardDate = "yesterday";
    // The flag says today is claimed, yet the claim must stay open: the unreadable date outweighs
    // it.
    data().todayLoginClaimed = true;
    eng::LogCapture log;
    EXPECT_TRUE(lm->CanClaimToday());
    EXPECT_TRUE(log.containsSubstring("lastLoginRewardDate 'yesterday' is not a date"));
    // The stored 3 leads to day 4, where a missed day would have led back to day 1.
    EXPECT_EQ(claimOn("2025-03-21"), 4);
}

TEST(DailyLoginSlots, StateOfEachSlot) {
    struct Case {
        int d;
        bool canClaim;
        const char* states;  // C claimed, T today, L locked, slots 1..7
    };
    // On day 3 the claim turns slot 3 from T to C while slot 4 stays locked. Day 7 has no claimed
    // row because claiming it puts the cycle back to day 1.
    const Case cases[] = {{1, true, "TLLLLLL"},
                          {1, false, "CLLLLLL"},
                          {3, true, "CCTLLLL"},
                          {3, false, "CCCLLLL"},
                          {7, true, "CCCCCCT"}};
    for (const Case& c : cases)
        for (int i = 0; i < 7; ++i) {
            const DaySlotState s = DailyLoginUI::SlotState(i, c.d, c.canClaim);
            const char got = s == DaySlotState::Claimed ? 'C' : s == DaySlotState::Today ? 'T' : 'L';
            EXPECT_EQ(got, c.states[i]) << "day " << c.d << " slot " << i + 1;
        }
}

TEST(DailyLoginSlots, TheRewardLinesCarryTheirNumbers) {
    for (const auto& r : DailyLoginManager::DefaultTable()) {
        const std::string lines = taxi::DayRewardSlotUI::RewardLines(r);
        SCOPED_TRACE(lines);
        EXPECT_EQ(lines.find('{'), std::string::npos);
        if (r.coins > 0) {
            EXPECT_NE(lines.find(indic(r.coins)), std::string::npos);
        }
        if (r.xp > 0) {
            EXPECT_NE(lines.find(indic(r.xp)), std::string::npos);
        }
        // A line break stands between the two amounts, so it must be there exactly when the day
        // pays both coins and XP.
        EXPECT_EQ(lines.find('\n') != std::string::npos, r.coins > 0 && r.xp > 0);
        EXPECT_NE(taxi::DayRewardSlotUI::DayLabel(r).find(indic(r.day)), std::string::npos);
    }
}

// The day's name stands out from its slot in every state (gold on today's orange could not be read).
TEST(DailyLoginSlots, TheDayNameContrastsWithItsSlot) {
    // Rec. 709 weights, which sum to 1: black gives 0 and white gives 1, so the 0.35 below is
    // about a third of the full range.
    auto luminance = [](const eng::Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    eng::Text label;
    eng::Image background;
    taxi::DayRewardSlotUI slot;
    slot.dayLabel = &label;
    slot.background = &background;
    for (DaySlotState state : {DaySlotState::Claimed, DaySlotState::Today, DaySlotState::Locked}) {
        // The same reward is used each time, so the state is what changes the colours.
        slot.SetState(DailyLoginManager::DefaultTable()[0], state);
        EXPECT_GT(std::abs(luminance(label.color) - luminance(background.color)), 0.35f)
            << "state " << static_cast<int>(state);
    }
}

TEST_F(DailyLogin, ThePanelOnDayThree) {
    // Two days claimed, the last one yesterday, makes today day 3.
    data().dailyLoginStreak = 2;
    data().lastLoginRewardDate = "2025-03-20";
    auto* ui = g->createObject("DailyLoginUI")->addComponent<DailyLoginUI>();
    std::vector<eng::Text*> labels;
    // The slots, the button and its text are wired before the first frame, after which the panel
    // is expected to show day 3.
    for (int i = 0; i < 7; ++i) {
        taxi::DayRewardSlotUI s;
        s.rewardText = g->createObject("Reward")->addComponent<eng::Text>();
        ui->daySlots.push_back(s);
    }
    ui->claimButton = g->createObject("Claim")->addComponent<eng::Button>();
    ui->claimButtonText = g->createObject("ClaimText")->addComponent<eng::Text>();
    g.frames(1);
    EXPECT_TRUE(ui->claimButton->interactable);
    EXPECT_EQ(ui->claimButtonText->text, taxi::Fa::faConvert("دریافت جایزه روز 3"));
    EXPECT_NE(ui->daySlots[2].rewardText->text.find(indic(120)), std::string::npos);
    ui->OnClaimPressed();
    // No frame runs after the press, so the handler itself has to refresh the button and its text.
    EXPECT_FALSE(ui->claimButton->interactable);
    EXPECT_EQ(ui->claimButtonText->text, taxi::Fa::faConvert("فردا دوباره سر بزن!"));
}

}  // namespace

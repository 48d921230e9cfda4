/*
 * Decides whether the daily login reward is open, pays it and moves the streak on, working on the
 * game record that the methods reach through data(). The streak counts the days already claimed in
 * the running cycle, so the next reward is that of streak + 1. A missed day is only noticed when
 * UpdateStreakValidity runs, which is why the cycle day and the claim both call it before reading
 * the streak. A claim changes the record, saves it and then raises the events, so listeners see
 * the finished state.
 */
#include "game/daily/DailyLoginManager.h"

#include <algorithm>

#include "engine/core/LocalDate.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/daily/StoredDate.h"
#include "game/progress/GameManager.h"

namespace taxi {

namespace {

std::optional<eng::LocalDate> lastClaimDay(const GameData& d) {
    return StoredDate::day(d.lastLoginRewardDate, "DailyLoginManager", "lastLoginRewardDate");
}

}  // namespace

std::vector<DailyLoginManager::DayReward> DailyLoginManager::DefaultTable() {
    return {
        {1, RewardKind::Coins, 50, 0, false},  {2, RewardKind::XP, 0, 50, false},
        {3, RewardKind::Coins, 120, 0, false}, {4, RewardKind::XP, 0, 120, false},
        {5, RewardKind::Coins, 250, 0, false}, {6, RewardKind::XP, 0, 250, false},
        {7, RewardKind::Both, 600, 400, true},
    };
}

GameData* DailyLoginManager::data() {
    GameManager* gm = GameManager::Instance.get();
    return gm && gm->Data ? gm->Data.get() : nullptr;
}

void DailyLoginManager::onCreate() {
    if (Instance && Instance.get() != this) {
        world().destroy(&object());
        return;
    }
    Instance = this;
}

void DailyLoginManager::onDestroy() {
    // A second copy destroyed by onCreate also comes through here and must not clear the reference
    // to the live one.
    if (Instance.get() == this) Instance = nullptr;
}

bool DailyLoginManager::CanClaimToday() const {
    const GameData* d = data();
    if (!d) return false;
    auto last = lastClaimDay(*d);
    if (!last) return true;
    const eng::LocalDate today = eng::LocalClock::today();
    // A clock set back before the last claim pays nothing until that day has passed again.
    if (today < *last) return false;
    // On the day of the last claim itself the stored flag decides; on a later day the flag is
    // ignored, even if it is still set.
    return today > *last || !d->todayLoginClaimed;
}

void DailyLoginManager::UpdateStreakValidity() {
    GameData* d = data();
    if (!d) return;
    if (d->lastLoginRewardDate.empty()) {
        d->dailyLoginStreak = 0;
        return;
    }
    auto last = eng::LocalDate::parse(d->lastLoginRewardDate);
    // A date that cannot be parsed gives no gap to measure, so the streak is left as it is.
    if (!last) return;
    // A negative gap (clock set back) is not a missed day.
    if (eng::LocalClock::today().daysSince(*last) >= 2) d->dailyLoginStreak = 0;
}

// May reset the streak in the record. With a streak of 3 and a claim open the day is 4; the claim
// raises the streak to 4, so the day is still 4 afterwards.
int DailyLoginManager::GetCurrentCycleDay() {
    GameData* d = data();
    if (!d) return 1;
    UpdateStreakValidity();
    const int day = std::min(d->dailyLoginStreak + (CanClaimToday() ? 1 : 0), 7);
    return day <= 0 ? 1 : day;
}

DailyLoginManager::DayReward DailyLoginManager::GetTodayReward() {
    return GetTodayRewardForDay(GetCurrentCycleDay());
}

DailyLoginManager::DayReward DailyLoginManager::GetTodayRewardForDay(int day) const {
    for (const auto& r : rewardTable)
        if (r.day == day) return r;
    // A day without a row gets the first row, and an empty table gives a reward of nothing.
    return rewardTable.empty() ? DayReward{} : rewardTable.front();
}

std::optional<DailyLoginManager::DayReward> DailyLoginManager::ClaimToday() {
    if (!CanClaimToday()) return std::nullopt;
    // CanClaimToday() is false without a manager and record, so neither pointer is null from here
    // on.
    GameData* d = data();
    GameManager* gm = GameManager::Instance.get();
    UpdateStreakValidity();
    // The clamp keeps the day within the table's 1 to 7 even when the stored streak lies outside 0
    // to 6.
    const int day = std::clamp(d->dailyLoginStreak + 1, 1, 7);
    d->dailyLoginStreak = day;
    const DayReward reward = GetTodayRewardForDay(day);
    if (reward.coins > 0) gm->AddCoins(reward.coins);
    if (reward.xp > 0) gm->AddXP(reward.xp);
    d->lastLoginRewardDate = eng::LocalClock::todayText();
    d->todayLoginClaimed = true;
    // The claim of day 7 closes the cycle: the streak goes back to 0 and the next claim is day 1
    // again.
    if (d->dailyLoginStreak > 6) d->dailyLoginStreak = 0;
    gm->SaveGame();
    OnRewardClaimed.invoke(reward);
    OnStateChanged.invoke();
    return reward;
}

void DailyLoginManager::CheckNewDay() {
    GameData* d = data();
    if (!d) return;
    auto last = lastClaimDay(*d);
    // Only a later day opens a new claim; a clock set back must not reopen today's.
    if (!last || eng::LocalClock::today() > *last) d->todayLoginClaimed = false;
    OnStateChanged.invoke();
}

void DailyLoginManager::DEBUG_ResetStreak() {
    GameData* d = data();
    if (!d) return;
    d->dailyLoginStreak = 0;
    d->lastLoginRewardDate.clear();
    d->todayLoginClaimed = false;
    GameManager::Instance->SaveGame();
    OnStateChanged.invoke();
    eng::log::info("DEBUG: Daily login streak reset to day 1");
}

void DailyLoginManager::DEBUG_SkipToNextDay() {
    GameData* d = data();
    if (!d) return;
    // After a claim made today, the last claim now lies one day back: that opens a new claim, and
    // a gap of 1 keeps the streak.
    if (auto last = eng::LocalDate::parse(d->lastLoginRewardDate))
        d->lastLoginRewardDate = last->addDays(-1).toString();
    d->todayLoginClaimed = false;
    GameManager::Instance->SaveGame();
    OnStateChanged.invoke();
    eng::log::info("DEBUG: Skipped to next day (streak preserved)");
}

}  // namespace taxi

// The seven-day login reward: one claim per calendar day, coins on odd days, XP on even days and a
// mixed reward on day 7; consecutive days advance the streak, a missed day starts again at day 1.
// One per menu scene. Its state is three fields of the record (dailyLoginStreak,
// lastLoginRewardDate, todayLoginClaimed).
//   if (auto* lm = DailyLoginManager::Instance.get(); lm && lm->CanClaimToday()) lm->ClaimToday();
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace taxi {

class GameData;

class DailyLoginManager : public eng::Behaviour {
public:
    enum class RewardKind { Coins = 0, XP = 1, Both = 2 };
    struct DayReward {
        int day = 1;
        RewardKind kind = RewardKind::Coins;
        int32_t coins = 0;
        int32_t xp = 0;
        bool isBigReward = false;
    };

    static inline eng::Ref<DailyLoginManager> Instance;

    std::vector<DayReward> rewardTable = DefaultTable();
    eng::Event<> OnStateChanged;
    eng::Event<const DayReward&> OnRewardClaimed;

    static std::vector<DayReward> DefaultTable();

    void onCreate() override;
    void onDestroy() override;

    bool CanClaimToday() const;
    int GetCurrentCycleDay();
    DayReward GetTodayReward();
    DayReward GetTodayRewardForDay(int day) const;
    std::optional<DayReward> ClaimToday();
    void CheckNewDay();
    void UpdateStreakValidity();

    void DEBUG_ResetStreak();
    void DEBUG_SkipToNextDay();

private:
    static GameData* data();
};

}  // namespace taxi

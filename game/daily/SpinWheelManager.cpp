/*
 * Holds the wheel's rewards, its cooldown and the payout. A caller draws an index with
 * PickWeightedIndex and later hands it to ExecuteSpin, which checks the cooldown again, pays
 * through GameManager, stores the time, saves and then raises the events. The cooldown rests on
 * the record alone, so without a record no spin is allowed.
 */
#include "game/daily/SpinWheelManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/LocalDate.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "game/daily/StoredDate.h"
#include "game/progress/GameManager.h"

namespace taxi {

namespace {

GameData* data() {
    GameManager* gm = GameManager::Instance.get();
    return gm && gm->Data ? gm->Data.get() : nullptr;
}

// A weight of zero or less still counts as 0.01. The total and the draw both use this, so they
// agree on where each segment ends.
float raised(float w) { return std::max(w, 0.01f); }

}  // namespace

std::vector<SpinWheelManager::SpinReward> SpinWheelManager::DefaultRewards() {
    using T = RewardType;
    return {
        {"+50", T::Coins, 50, 3.0f, {1.0f, 0.8f, 0.2f, 1}},
        {"+20 XP", T::XP, 20, 3.0f, {0.3f, 0.7f, 1.0f, 1}},
        {"+100", T::Coins, 100, 2.0f, {1.0f, 0.6f, 0.1f, 1}},
        {"+50 XP", T::XP, 50, 2.0f, {0.2f, 0.5f, 0.9f, 1}},
        {"+200", T::Coins, 200, 1.2f, {1.0f, 0.45f, 0.0f, 1}},
        {"+100 XP", T::XP, 100, 1.2f, {0.1f, 0.35f, 0.8f, 1}},
        {"+30", T::Coins, 30, 3.5f, {1.0f, 0.85f, 0.3f, 1}},
        {"+500\nJACKPOT", T::Coins, 500, 0.3f, {0.9f, 0.1f, 0.5f, 1}},
    };
}

float SpinWheelManager::TotalWeight(const std::vector<SpinReward>& rewards) {
    float total = 0.0f;
    for (const auto& r : rewards) total += raised(r.weight);
    return total;
}

// Walks the running sum until it reaches r. With the default weights the sums begin 3, 6, 8, so r
// = 6.5 gives index 2; a draw exactly on a border belongs to the earlier segment.
int SpinWheelManager::IndexForDraw(const std::vector<SpinReward>& rewards, float r) {
    float sum = 0.0f;
    for (int i = 0; i < static_cast<int>(rewards.size()); ++i) {
        sum += raised(rewards[i].weight);
        if (r <= sum) return i;
    }
    // Reached when r exceeds the total, giving the last segment, or when the list is empty, giving
    // -1, which ExecuteSpin refuses.
    return static_cast<int>(rewards.size()) - 1;
}

void SpinWheelManager::onCreate() {
    if (Instance && Instance.get() != this) {
        world().destroy(&object());
        return;
    }
    Instance = this;
}

void SpinWheelManager::onDestroy() {
    // A duplicate that onCreate destroyed must not clear the reference to the manager that stays.
    if (Instance.get() == this) Instance = nullptr;
}

// The record is tested separately because GetTimeUntilNextSpin also returns 0 when there is none.
bool SpinWheelManager::CanSpin() const { return data() && GetTimeUntilNextSpin() == 0; }

int64_t SpinWheelManager::GetTimeUntilNextSpin() const {
    const GameData* d = data();
    if (!d) return 0;
    auto last = StoredDate::moment(d->lastSpinTime, "SpinWheelManager", "lastSpinTime");
    if (!last) return 0;
    // 24 hours become 86400 s; a spin made 3600 s ago leaves 82800.
    const auto cooldown = static_cast<int64_t>(std::llround(static_cast<double>(cooldownHours) * 3600.0));
    // Counted from the stored spin, so a clock set back lengthens the wait instead of opening a spin.
    return std::max<int64_t>(0, cooldown - eng::LocalClock::now().secondsSince(*last));
}

int SpinWheelManager::PickWeightedIndex() {
    return IndexForDraw(rewards, random().range(0.0f, TotalWeight(rewards)));
}

std::optional<SpinWheelManager::SpinReward> SpinWheelManager::ExecuteSpin(int sliceIndex) {
    // CanSpin also proves that the manager and the record exist, which the lines below use
    // unchecked.
    if (sliceIndex < 0 || !CanSpin() || sliceIndex >= static_cast<int>(rewards.size())) return std::nullopt;
    const SpinReward reward = rewards[sliceIndex];
    GameManager* gm = GameManager::Instance.get();
    if (reward.type == RewardType::XP)
        gm->AddXP(reward.amount);
    else
        gm->AddCoins(reward.amount);
    // The time is stored before saving, so reward and cooldown are saved together, and before the
    // events, so listeners already see the new cooldown.
    data()->lastSpinTime = eng::LocalClock::nowText();
    gm->SaveGame();
    OnSpinResult.invoke(reward, sliceIndex);
    OnStateChanged.invoke();
    return reward;
}

void SpinWheelManager::DEBUG_ResetCooldown() {
    GameData* d = data();
    if (!d) return;
    d->lastSpinTime.clear();
    GameManager::Instance->SaveGame();
    OnStateChanged.invoke();
    eng::log::info("DEBUG: Spin cooldown reset");
}

}  // namespace taxi

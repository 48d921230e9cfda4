// The reward wheel: eight segments paying coins or XP with fixed weights, one spin every 24 hours.
// The outcome is drawn before the wheel turns; the panel pays it when the wheel has stopped.
// One per menu scene; the time of the last spin is kept in the record (GameData::lastSpinTime).
//   int k = wheel->PickWeightedIndex();  ...  wheel->ExecuteSpin(k);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace taxi {

class SpinWheelManager : public eng::Behaviour {
public:
    enum class RewardType { Coins = 0, XP = 1 };
    struct SpinReward {
        std::string label;
        RewardType type = RewardType::Coins;
        int32_t amount = 0;
        float weight = 1.0f;
        eng::Color color = eng::Color::white();
    };

    static inline eng::Ref<SpinWheelManager> Instance;

    std::vector<SpinReward> rewards = DefaultRewards();
    float cooldownHours = 24.0f;
    eng::Event<const SpinReward&, int> OnSpinResult;
    eng::Event<> OnStateChanged;

    static std::vector<SpinReward> DefaultRewards();
    // The segment of a draw r in 0..total of the (raised) weights.
    static int IndexForDraw(const std::vector<SpinReward>& rewards, float r);
    static float TotalWeight(const std::vector<SpinReward>& rewards);

    void onCreate() override;
    void onDestroy() override;

    bool CanSpin() const;
    // Whole seconds until the next spin is allowed (0 when it is).
    int64_t GetTimeUntilNextSpin() const;
    int PickWeightedIndex();
    std::optional<SpinReward> ExecuteSpin(int sliceIndex);

    void DEBUG_ResetCooldown();
};

}  // namespace taxi

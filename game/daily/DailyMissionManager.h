// Three daily missions drawn each calendar day from four kinds (deliver passengers, escape the
// police, steal cars, drive a distance), counted from the game signals of whichever scene runs,
// announced when completed and paid once when claimed. One live instance, kept across scene loads;
// a second copy destroys itself. The missions live in the record (GameData::dailyMissions).
//   if (auto* dm = DailyMissionManager::Instance.get()) dm->ClaimReward(0);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/progress/GameData.h"
#include "game/signals/GameSignals.h"

namespace taxi {

class DailyMissionManager : public eng::Behaviour {
public:
    struct MissionTemplate {
        MissionType type = MissionType::DeliverPassengers;
        std::string title;
        std::string description;  // {0}: the target
        std::vector<int32_t> possibleTargets;
        int32_t rewardCoinsBase = 0;
        int32_t rewardXPBase = 0;
    };

    static inline eng::Ref<DailyMissionManager> Instance;

    std::vector<MissionTemplate> templates = DefaultTemplates();
    eng::Event<> OnMissionsUpdated;
    eng::Event<const MissionEntry&> OnMissionCompleted;

    static std::vector<MissionTemplate> DefaultTemplates();
    // The reward of the target at index b of a list of count targets: base × (1 + b / (count − 1)),
    // in single precision, rounded half to even.
    static int32_t RewardFor(int32_t base, int b, int count);
    // A mission made from a template with the target at index b.
    static MissionEntry MakeMission(const MissionTemplate& t, int b);

    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;
    void onDisable() override;
    void onDestroy() override;

    void CheckAndResetDaily();
    // The stored missions; an empty list without a game manager.
    std::vector<MissionEntry>& GetMissions();
    // Seconds from now to the next local midnight.
    int64_t GetTimeUntilReset() const;

    void OnPassengerDelivered();
    void OnPoliceEscaped();
    void OnCarStolen();
    void OnDistanceDriven(float meters);
    void UpdateProgress(MissionType type, int32_t amount);

    bool ClaimReward(int index);
    bool AllClaimed();

    void DEBUG_ProgressRandomMission();
    void DEBUG_SkipToNextDay();

private:
    eng::Routine WaitForGameManagerThenInit();
    void GenerateNewMissions(DailyMissionData& d);
    // Drops stored missions whose kind is unknown and draws kinds not yet present up to three.
    bool RepairMissions(DailyMissionData& d);
    int drawIndex(int count);

    SignalSubscriptions subs_;
    std::vector<MissionEntry> none_;
};

}  // namespace taxi

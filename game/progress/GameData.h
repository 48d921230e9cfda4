// The progress record: everything the game remembers about the player between launches, with the
// experience curve and the rank table. Stored whole as save.json (see GameDataJson).
// Counters saturate at the int32 limits instead of wrapping, so a huge reward can never turn a
// balance negative.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace taxi {

enum class MissionType : int32_t {
    DeliverPassengers = 0,
    EscapePolice = 1,
    StealCar = 2,
    DriveDistance = 3,
};

// One daily mission; the daily mission manager fills it.
struct MissionEntry {
    MissionType type = MissionType::DeliverPassengers;
    std::string title;
    std::string description;
    int32_t targetValue = 0;
    int32_t currentValue = 0;
    bool isCompleted = false;
    bool rewardClaimed = false;
    int32_t rewardCoins = 0;
    int32_t rewardXP = 0;

    // currentValue / targetValue clamped to 0..1; 0 when the target is 0 or less.
    float Progress() const;
    bool operator==(const MissionEntry&) const = default;
};

struct DailyMissionData {
    std::vector<MissionEntry> missions;
    std::string lastResetDate;  // "yyyy-MM-dd" of the last generation

    // True when lastResetDate is empty or is not today's local date.
    bool NeedsReset() const;
    bool operator==(const DailyMissionData&) const = default;
};

class GameData {
public:
    struct RankInfo {
        std::string title;     // Persian
        std::string colorHex;  // "#RRGGBB"
        std::string emoji;
        std::string description;  // Persian
        int32_t minLevel = 0;
        int32_t maxLevel = 0;  // -1: no upper bound
    };

    // The stored members, in the order of save.json.
    std::string playerName = "Player";
    bool hasSetPlayerName = false;
    int32_t coins = 0;
    int32_t totalCoinsEarned = 0;
    int32_t passengersDelivered = 0;
    int32_t totalPassengersEver = 0;
    int32_t policeEscapes = 0;
    int32_t totalPoliceEscapes = 0;
    int32_t currentXP = 0;  // inside the current level
    int32_t playerLevel = 1;
    int32_t totalXPEarned = 0;
    std::vector<std::string> purchasedCars;
    std::string selectedCar;
    int32_t currentMission = 0;
    int32_t completedMissions = 0;
    int32_t highestMission = 0;
    float bestTime = 0.0f;
    int32_t highestPassengerStreak = 0;
    float totalDistanceDriven = 0.0f;  // metres
    float totalPlayTime = 0.0f;
    float musicVolume = 1.0f;
    float sfxVolume = 1.0f;
    bool musicEnabled = true;
    bool sfxEnabled = true;
    int32_t qualityLevel = 2;
    bool isMobile = false;
    std::string lastCheckpointScene;
    std::vector<float> lastCheckpointPosition{0.0f, 0.0f, 0.0f};
    std::string lastSaveTime;   // "yyyy-MM-dd HH:mm:ss"
    std::string firstPlayTime;  // "yyyy-MM-dd HH:mm:ss"
    int32_t carsStolen = 0;
    std::string lastSpinTime;  // "yyyy-MM-dd HH:mm:ss", empty: never spun
    int32_t dailyLoginStreak = 0;
    std::string lastLoginRewardDate;  // "yyyy-MM-dd"
    bool todayLoginClaimed = false;
    DailyMissionData dailyMissions;

    // Loading brings the level up to kLevelUpCap at most; earning XP up to kMaxLevel.
    static constexpr int32_t kLevelUpCap = 999;
    static constexpr int32_t kMaxLevel = 1000;

    // XP needed to go from level to level + 1: 120 × level^1.55 in single precision, rounded half
    // to even; 0 for level 0 and below.
    static int32_t GetXPForLevel(int32_t level);
    int32_t GetXPForCurrentLevel() const { return GetXPForLevel(playerLevel); }
    int32_t GetXPForNextLevel() const;
    // Fraction of the current level done, 0..1; 1 when the level needs nothing.
    float GetXPProgress() const;
    // Adds XP and performs the level-ups, never past kMaxLevel; returns the number of levels gained.
    int32_t AddXP(int32_t amount);
    // Brings currentXP below the level's need after a load (and a level below 1 up to 1), without
    // events.
    void RecalculateLevel();

    eng::Vec3 GetCheckpointPosition() const;
    void SetCheckpointPosition(const eng::Vec3& pos);

    static const RankInfo& GetRankForLevel(int32_t level);
    const RankInfo& GetCurrentRank() const { return GetRankForLevel(playerLevel); }

    bool operator==(const GameData&) const = default;

private:
    // Built once on first use, never stored.
    static const std::vector<RankInfo>& RankTable();
};

// a + b held inside the int32 range.
inline int32_t saturatingAdd(int32_t a, int32_t b) {
    int64_t s = static_cast<int64_t>(a) + b;
    if (s > INT32_MAX) return INT32_MAX;
    if (s < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(s);
}

}  // namespace taxi

// The experience curve, level-ups, checkpoint position and the rank table of the progress record.
#include "game/progress/GameData.h"

#include <cmath>

#include "engine/core/LocalDate.h"
#include "engine/core/Rounding.h"

namespace taxi {

float MissionEntry::Progress() const {
    if (targetValue <= 0) return 0.0f;
    // Both values are converted first, since whole-number division would turn 3 of 4 into 0.
    float p = static_cast<float>(currentValue) / static_cast<float>(targetValue);
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}

bool DailyMissionData::NeedsReset() const {
    // The dates are compared as text for equality only, so a stored date later than today also
    // asks for a reset.
    return lastResetDate.empty() || lastResetDate != eng::LocalClock::todayText();
}

int32_t GameData::GetXPForLevel(int32_t level) {
    if (level <= 0) return 0;
    // Single precision throughout: float level, powf with the float constant, float product.
    const float lv = static_cast<float>(level);
    // Level 1 gives 120. For level 2 the power is about 2.928, the product about 351.4 and the
    // result 351.
    const float p = std::pow(lv, 1.55f);
    const float product = 120.0f * p;
    return eng::roundHalfEven(product);
}

int32_t GameData::GetXPForNextLevel() const {
    // At the largest int32 value, adding 1 would overflow, so that level's own need is returned.
    return GetXPForLevel(playerLevel < INT32_MAX ? playerLevel + 1 : playerLevel);
}

float GameData::GetXPProgress() const {
    int32_t need = GetXPForLevel(playerLevel);
    if (need <= 0) return 1.0f;
    float p = static_cast<float>(currentXP) / static_cast<float>(need);
    // At kMaxLevel, XP goes on growing with no level left to spend it on, so the upper clamp is
    // needed.
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}

int32_t GameData::AddXP(int32_t amount) {
    // A negative amount lowers the XP but takes no level back.
    currentXP = saturatingAdd(currentXP, amount);
    totalXPEarned = saturatingAdd(totalXPEarned, amount);
    // Below level 1 nothing is needed, so the loop below would climb for billions of turns.
    if (playerLevel < 1) playerLevel = 1;
    int32_t need = GetXPForLevel(playerLevel);
    int32_t gained = 0;
    // Each level is paid for out of currentXP and the rest carries over. Adding 500 at level 1
    // with no XP leaves 380 at level 2, then 29 at level 3, where 659 are needed, so 2 is
    // returned.
    while (currentXP >= need && playerLevel < kMaxLevel) {
        currentXP -= need;
        playerLevel += 1;
        gained += 1;
        need = GetXPForLevel(playerLevel);
    }
    return gained;
}

void GameData::RecalculateLevel() {
    if (playerLevel < 1) playerLevel = 1;
    // The same climb as in AddXP, but totalXPEarned stays untouched because no new XP is earned.
    // At kLevelUpCap the loop stops and any surplus stays in currentXP.
    while (playerLevel < kLevelUpCap && currentXP >= GetXPForLevel(playerLevel)) {
        currentXP -= GetXPForLevel(playerLevel);
        playerLevel += 1;
    }
}

eng::Vec3 GameData::GetCheckpointPosition() const {
    // A list with fewer than three numbers gives the origin, and numbers after the third are
    // ignored.
    if (lastCheckpointPosition.size() >= 3)
        return {lastCheckpointPosition[0], lastCheckpointPosition[1], lastCheckpointPosition[2]};
    return {0.0f, 0.0f, 0.0f};
}

void GameData::SetCheckpointPosition(const eng::Vec3& pos) { lastCheckpointPosition = {pos.x, pos.y, pos.z}; }

const std::vector<GameData::RankInfo>& GameData::RankTable() {
    // The level ranges must follow one another without gaps. The table lives until the program
    // ends, so the references handed out by GetRankForLevel stay valid.
    static const std::vector<RankInfo> table = {
        {"شاگرد شوفر", "#9E9E9E", "🔰", "تازه پشت فرمون نشستی", 1, 4},
        {"تازهکار", "#FFFFFF", "🚕", "داری یاد میگیری", 5, 9},
        {"خطیباز", "#4CAF50", "🛣️", "مسیرها رو بلدی", 10, 14},
        {"شوفر", "#2196F3", "🚖", "برای خودت رانندهای شدی", 15, 19},
        {"دربستیرو", "#9C27B0", "🎯", "مسافرای خاص فقط با تو میان", 20, 24},
        {"پنجه طلا", "#FF9800", "✋", "دستفرمونت حرف نداره", 25, 29},
        {"لاییکش", "#F44336", "🏎️", "تو ترافیک جا نمیمونی", 30, 34},
        {"گرگ جاده", "#4A148C", "🐺", "همه ازت یاد میگیرن", 35, 39},
        {"کاپیتان", "#1976D2", "⚓", "فرمانده خیابونا", 40, 44},
        {"خلبان", "#FFD700", "🦅", "روی زمین پرواز میکنی", 45, 49},
        {"سلطان شهر", "#FFC107", "👑", "شهر مال توئه", 50, 54},
        {"افسانه آسفالت", "#B0C4DE", "🌟", "اسمت تو خیابونا پیچیده", 55, 59},
        {"خدای جاده", "#FF4500", "🔥", "کسی بهتر از تو نیست", 60, -1},
    };
    return table;
}

const GameData::RankInfo& GameData::GetRankForLevel(int32_t level) {
    const auto& table = RankTable();
    // The first matching row wins: level 59 falls in the row from 55 to 59, and level 60 and above
    // in the open-ended last one.
    for (const RankInfo& r : table)
        if (level >= r.minLevel && (r.maxLevel == -1 || level <= r.maxLevel)) return r;
    return table.back();
}

}  // namespace taxi

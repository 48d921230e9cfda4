// One day of the login panel: its label, the reward lines and the colour of its state.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "game/daily/DailyLoginManager.h"

namespace eng {
class Image;
class SceneObject;
class Text;
}  // namespace eng

namespace taxi {

enum class DaySlotState { Claimed = 0, Today = 1, Locked = 2 };

struct DayRewardSlotUI {
    eng::SceneObject* root = nullptr;
    eng::Text* dayLabel = nullptr;
    eng::Text* rewardText = nullptr;
    eng::Image* background = nullptr;
    eng::SceneObject* checkmark = nullptr;
    eng::SceneObject* glowToday = nullptr;
    eng::Color claimedColor{0.25f, 0.25f, 0.25f, 1};
    eng::Color todayColor{0.95f, 0.65f, 0.1f, 1};
    eng::Color lockedColor{0.15f, 0.15f, 0.18f, 1};
    // The day's name: gold on the dark slots, dark on today's orange one, where gold would not show.
    eng::Color labelColor{1.0f, 0.80f, 0.12f, 1};
    eng::Color todayLabelColor{0.12f, 0.08f, 0.02f, 1};

    // Formatted, then shaped (see MissionSlotUI::RewardLine).
    static std::string DayLabel(const DailyLoginManager::DayReward& reward);
    static std::string RewardLines(const DailyLoginManager::DayReward& reward);

    void SetState(const DailyLoginManager::DayReward& reward, DaySlotState state);
};

}  // namespace taxi

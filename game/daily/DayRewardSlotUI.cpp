/*
 * Fills one day's slot of the login panel from its reward and state, skipping the pieces that are
 * not set.
 */
#include "game/daily/DayRewardSlotUI.h"

#include "engine/core/Format.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"

namespace taxi {

// A big reward is labelled day 7 whatever its day field holds.
std::string DayRewardSlotUI::DayLabel(const DailyLoginManager::DayReward& reward) {
    return Fa::faConvert(reward.isBigReward ? std::string("روز 7") : eng::format("روز {0}", reward.day));
}

std::string DayRewardSlotUI::RewardLines(const DailyLoginManager::DayReward& reward) {
    std::string s;
    if (reward.coins > 0) s = eng::format("+{0} سکه", reward.coins);
    if (reward.xp > 0) {
        // The break is added only after a coin line: 500 coins and 50 XP give two lines, 50 XP
        // alone gives one.
        if (!s.empty()) s += '\n';
        s += eng::format("+{0} XP", reward.xp);
    }
    return Fa::faConvert(s);
}

void DayRewardSlotUI::SetState(const DailyLoginManager::DayReward& reward, DaySlotState state) {
    if (dayLabel) {
        dayLabel->text = DayLabel(reward);
        dayLabel->color = state == DaySlotState::Today ? todayLabelColor : labelColor;
    }
    if (rewardText) rewardText->text = RewardLines(reward);
    // Any state other than Today or Locked takes the claimed colour; a locked day shows neither
    // checkmark nor glow.
    if (background)
        background->color = state == DaySlotState::Today    ? todayColor
                            : state == DaySlotState::Locked ? lockedColor
                                                            : claimedColor;
    if (checkmark) checkmark->setActive(state == DaySlotState::Claimed);
    if (glowToday) glowToday->setActive(state == DaySlotState::Today);
}

}  // namespace taxi

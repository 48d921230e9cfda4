/*
 * Fills one row of the missions panel from a mission entry and connects its claim button to the
 * mission manager. SetMission rewrites each piece that is present, so a row can be refreshed or
 * given another mission by calling it again. A claim is passed on by index, and the row does not
 * redraw itself afterwards.
 */
#include "game/daily/MissionSlotUI.h"

#include "engine/core/Format.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/daily/DailyMissionManager.h"
#include "game/progress/GameData.h"

namespace taxi {

std::string MissionSlotUI::RewardLine(int coins, int xp) {
    return Fa::faConvert(eng::format("+{0} سکه | +{1} XP", coins, xp));
}

void MissionSlotUI::SetMission(const MissionEntry& m, int index) {
    if (root) root->setActive(true);
    if (titleText) titleText->text = Fa::faConvert(m.title);
    if (descText) descText->text = Fa::faConvert(m.description);
    if (progressText)
        progressText->text = Fa::faConvert(eng::format("{0}/{1}", m.currentValue, m.targetValue));
    if (progressBar) {
        progressBar->minValue = 0.0f;
        progressBar->maxValue = 1.0f;
        progressBar->setValueWithoutNotify(m.Progress());
    }
    if (rewardText) rewardText->text = RewardLine(m.rewardCoins, m.rewardXP);
    if (claimButton) {
        // The button shows only between completion and claiming.
        claimButton->object().setActive(m.isCompleted && !m.rewardClaimed);
        // Old handlers are dropped because the row is reused: after three calls one press would
        // otherwise claim three times, perhaps with outdated indices.
        claimButton->onClick.clear();
        // Only the index is captured, so the entry need not outlive this call.
        claimButton->onClick.add([index] {
            if (auto* dm = DailyMissionManager::Instance.get()) dm->ClaimReward(index);
        });
    }
    if (completedCheck) completedCheck->setActive(m.isCompleted);
    if (claimedOverlay) claimedOverlay->setActive(m.rewardClaimed);
}

}  // namespace taxi

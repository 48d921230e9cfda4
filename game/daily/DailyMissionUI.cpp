/*
 * Keeps the menu's missions panel in step with the mission manager. The first frame wires the
 * buttons and subscribes to the managers; mission updates and completions both end in RefreshUI,
 * which redraws rows and badge from the manager's list. A routine rewrites the countdown once a
 * second, and level-ups from GameManager show their popup whether or not the panel is open.
 */
#include "game/daily/DailyMissionUI.h"

#include "engine/core/Format.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/daily/DailyMissionManager.h"
#include "game/daily/StoredDate.h"
#include "game/menus/UIAnimator.h"
#include "game/progress/GameManager.h"

namespace taxi {

void DailyMissionUI::onFirstFrame() {
    if (openButton) openButton->onClick.add([this] { OpenPanel(); });
    if (closeButton) closeButton->onClick.add([this] { ClosePanel(); });
    if (testButton)
        testButton->onClick.add([] {
            if (auto* dm = DailyMissionManager::Instance.get()) dm->DEBUG_ProgressRandomMission();
        });
    if (skipDayButton)
        skipDayButton->onClick.add([] {
            if (auto* dm = DailyMissionManager::Instance.get()) dm->DEBUG_SkipToNextDay();
        });
    // Subscription happens only here, so the manager has to exist before this component's first
    // frame.
    if (auto* dm = DailyMissionManager::Instance.get()) {
        updatedId_ = dm->OnMissionsUpdated.add([this] { RefreshUI(); });
        completedId_ = dm->OnMissionCompleted.add([this](const MissionEntry&) { RefreshUI(); });
    }
    if (auto* gm = GameManager::Instance.get())
        levelUpId_ = gm->OnLevelUp.add([this](int level, int gained) { ShowLevelUp(level, gained); });
    if (panel) panel->setActive(false);
    if (levelUpPopup) levelUpPopup->setActive(false);
    // Fills the rows and sets the badge while the panel is still hidden, so a waiting reward shows
    // on the open button from the start.
    RefreshUI();
    startRoutine(TimerLoop());
}

// The handlers capture this, so they must be removed before the component goes; the mission
// manager lives on across scene loads.
void DailyMissionUI::onDestroy() {
    if (auto* dm = DailyMissionManager::Instance.get()) {
        dm->OnMissionsUpdated.remove(updatedId_);
        dm->OnMissionCompleted.remove(completedId_);
    }
    if (auto* gm = GameManager::Instance.get()) gm->OnLevelUp.remove(levelUpId_);
}

eng::Routine DailyMissionUI::TimerLoop() {
    while (true) {
        // Updated before the first wait, so the timer does not stay blank for a second.
        UpdateTimer();
        co_await eng::WaitSeconds{1.0f};
    }
}

void DailyMissionUI::OpenPanel() {
    if (panel) {
        panel->setActive(true);
        UIAnimator::PanelOpen(panel->getComponent<eng::RectTransform>(), 0.0f);
    }
    // Runs before the refresh so that the rows show whatever the daily check has changed.
    if (auto* dm = DailyMissionManager::Instance.get()) dm->CheckAndResetDaily();
    RefreshUI();
}

void DailyMissionUI::ClosePanel() {
    if (!panel) return;
    eng::SceneObject* p = panel;
    // The panel stays active until the closing animation ends; the callback holds a Ref and tests
    // it, as the panel may be gone by then.
    UIAnimator::PanelClose(p->getComponent<eng::RectTransform>(), [ref = eng::Ref<eng::SceneObject>(p)] {
        if (auto* o = ref.get()) o->setActive(false);
    });
}

void DailyMissionUI::RefreshUI() {
    auto* dm = DailyMissionManager::Instance.get();
    if (!dm) return;
    const auto& missions = dm->GetMissions();
    bool waiting = false;
    // Walks the slots, not the missions: with three slots and two missions the third row is
    // hidden, and missions beyond the last slot get no row.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (i < missions.size())
            slots[i].SetMission(missions[i], static_cast<int>(i));
        else if (slots[i].root)
            slots[i].root->setActive(false);
    }
    // Completed but unclaimed missions light the badge, so it goes out only at a refresh after the
    // last such reward is claimed.
    for (const auto& m : missions) waiting = waiting || (m.isCompleted && !m.rewardClaimed);
    if (notifBadge) notifBadge->setActive(waiting);
}

void DailyMissionUI::UpdateTimer() {
    auto* dm = DailyMissionManager::Instance.get();
    if (!timerText || !dm) return;
    timerText->text = Fa::faConvert(StoredDate::countdown(dm->GetTimeUntilReset()));
}

void DailyMissionUI::ShowLevelUp(int newLevel, int) {
    if (!levelUpPopup) return;
    levelUpPopup->setActive(true);
    if (levelUpText) levelUpText->text = Fa::faConvert(eng::format("LEVEL {0}", newLevel));
    startRoutine(HideLevelUp());
}

eng::Routine DailyMissionUI::HideLevelUp() {
    co_await eng::WaitSeconds{2.5f};
    if (levelUpPopup) levelUpPopup->setActive(false);
}

}  // namespace taxi

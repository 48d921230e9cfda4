/*
 * Connects the login panel's buttons to the daily login manager and redraws slots, claim button
 * and badge from the manager's state. The panel keeps no reward state of its own: RefreshUI asks
 * for the cycle day and the open claim anew each time. It runs at start, on opening, after button
 * actions and whenever the manager raises OnStateChanged.
 */
#include "game/daily/DailyLoginUI.h"

#include "engine/core/Format.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/menus/UIAnimator.h"

namespace taxi {

// On day 4 with a claim open, slots 0 to 2 are claimed, slot 3 is today and the rest are locked;
// once claimed, slot 3 counts as claimed too.
DaySlotState DailyLoginUI::SlotState(int i, int d, bool canClaim) {
    if ((i == d - 1 && !canClaim) || i + 1 < d) return DaySlotState::Claimed;
    if (i == d - 1 && canClaim) return DaySlotState::Today;
    return DaySlotState::Locked;
}

void DailyLoginUI::onFirstFrame() {
    if (openButton) openButton->onClick.add([this] { OpenPanel(); });
    if (closeButton) closeButton->onClick.add([this] { ClosePanel(); });
    if (claimButton) claimButton->onClick.add([this] { OnClaimPressed(); });
    if (testResetButton)
        testResetButton->onClick.add([this] {
            if (auto* lm = DailyLoginManager::Instance.get()) lm->DEBUG_ResetStreak();
            RefreshUI();
        });
    if (testSkipDayButton)
        testSkipDayButton->onClick.add([this] {
            if (auto* lm = DailyLoginManager::Instance.get()) lm->DEBUG_SkipToNextDay();
            RefreshUI();
        });
    if (auto* lm = DailyLoginManager::Instance.get())
        stateId_ = lm->OnStateChanged.add([this] { RefreshUI(); });
    if (panel) panel->setActive(false);
    // Needed although the panel has just been hidden, because the badge tells of an open claim
    // while the panel is closed.
    RefreshUI();
}

void DailyLoginUI::onDestroy() {
    if (auto* lm = DailyLoginManager::Instance.get()) lm->OnStateChanged.remove(stateId_);
}

void DailyLoginUI::OpenPanel() {
    if (panel) {
        panel->setActive(true);
        UIAnimator::PanelOpen(panel->getComponent<eng::RectTransform>(), 0.0f);
    }
    // The day may have changed since the scene started, so the claimed flag is brought up to date
    // before the slots are drawn.
    if (auto* lm = DailyLoginManager::Instance.get()) lm->CheckNewDay();
    RefreshUI();
}

void DailyLoginUI::ClosePanel() {
    if (!panel) return;
    UIAnimator::PanelClose(panel->getComponent<eng::RectTransform>(),
                           [ref = eng::Ref<eng::SceneObject>(panel)] {
                               if (auto* o = ref.get()) o->setActive(false);
                           });
}

void DailyLoginUI::OnClaimPressed() {
    auto* lm = DailyLoginManager::Instance.get();
    // ClaimToday() returns an empty result when nothing was paid, and then there is nothing new to
    // show.
    if (lm && lm->ClaimToday()) RefreshUI();
}

void DailyLoginUI::RefreshUI() {
    auto* lm = DailyLoginManager::Instance.get();
    if (!lm) return;
    const int d = lm->GetCurrentCycleDay();
    const bool c = lm->CanClaimToday();
    // Stops at the shorter of the two lists, so extra slots keep their look and extra table rows
    // are not shown.
    for (size_t i = 0; i < daySlots.size() && i < lm->rewardTable.size(); ++i)
        daySlots[i].SetState(lm->rewardTable[i], SlotState(static_cast<int>(i), d, c));
    if (claimButton) claimButton->interactable = c;
    if (claimButtonText)
        claimButtonText->text =
            Fa::faConvert(c ? eng::format("دریافت جایزه روز {0}", d) : "فردا دوباره سر بزن!");
    if (notifBadge) notifBadge->setActive(c);
}

}  // namespace taxi

// The login panel of the menu: seven day slots, the claim button and the badge on its open button.
// Every piece may be missing; a missing one is skipped.
#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "game/daily/DayRewardSlotUI.h"

namespace eng {
class Button;
class SceneObject;
class Text;
}  // namespace eng

namespace taxi {

class DailyLoginUI : public eng::Behaviour {
public:
    eng::SceneObject* panel = nullptr;
    eng::Button* openButton = nullptr;
    eng::Button* closeButton = nullptr;
    std::vector<DayRewardSlotUI> daySlots;  // at most seven; slot i shows table row i
    eng::Button* claimButton = nullptr;
    eng::Text* claimButtonText = nullptr;
    eng::SceneObject* notifBadge = nullptr;
    eng::Button* testResetButton = nullptr;    // developer aid
    eng::Button* testSkipDayButton = nullptr;  // developer aid

    // The state of slot i (0-based) on cycle day d, with or without a claim open today.
    static DaySlotState SlotState(int i, int d, bool canClaim);

    void onFirstFrame() override;
    void onDestroy() override;

    void OpenPanel();
    void ClosePanel();
    void OnClaimPressed();
    void RefreshUI();

private:
    eng::EventId stateId_ = 0;
};

}  // namespace taxi

// The missions panel of the menu: three rows, the time to the next draw, the badge on its open
// button and a short level-up popup. Every piece may be missing; a missing one is skipped.
#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "game/daily/MissionSlotUI.h"

namespace eng {
class Button;
class SceneObject;
class Text;
}  // namespace eng

namespace taxi {

class DailyMissionUI : public eng::Behaviour {
public:
    eng::SceneObject* panel = nullptr;
    eng::Button* openButton = nullptr;
    eng::Button* closeButton = nullptr;
    std::vector<MissionSlotUI> slots;
    eng::Text* timerText = nullptr;
    eng::SceneObject* notifBadge = nullptr;
    eng::Button* testButton = nullptr;     // developer aid
    eng::Button* skipDayButton = nullptr;  // developer aid
    eng::SceneObject* levelUpPopup = nullptr;
    eng::Text* levelUpText = nullptr;

    void onFirstFrame() override;
    void onDestroy() override;

    void OpenPanel();
    void ClosePanel();
    void RefreshUI();
    void UpdateTimer();
    void ShowLevelUp(int newLevel, int gained);

private:
    eng::Routine TimerLoop();
    eng::Routine HideLevelUp();
    eng::EventId updatedId_ = 0, completedId_ = 0, levelUpId_ = 0;
};

}  // namespace taxi

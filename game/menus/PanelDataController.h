// The statistics panel: coins, delivered passengers, police escapes, level and XP from the progress
// record, filled when the scene starts and again each time the panel is shown, with a close button.
//   panel->ShowPanel();  // from the control that opens it
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Button;
class SceneObject;
class Slider;
class Text;
}  // namespace eng

namespace taxi {

class PanelDataController : public eng::Behaviour {
public:
    eng::Ref<eng::SceneObject> panelData;
    eng::Ref<eng::Text> coinText, deliverPassengerText, escapePoliceText, xpText, levelText;
    eng::Ref<eng::Slider> xpSlider;
    eng::Ref<eng::SceneObject> pauseButton;  // a reference only; the panel does nothing with it
    eng::Ref<eng::Button> closeButton;

    void onFirstFrame() override;
    // Nothing without a game manager or record.
    void LoadData();
    // Shows the figures as they are now (coins won in the menu since it opened included).
    void ShowPanel();
    void HidePanel();
    void OnCloseClicked() { HidePanel(); }
};

}  // namespace taxi

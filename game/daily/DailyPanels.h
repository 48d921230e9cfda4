// The menu's daily panels drawn in code: the open buttons with their badges, the login panel with
// seven day slots, the missions panel with three rows and the reward wheel with its result popup.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "game/common/UiBuild.h"

namespace eng {
class Button;
class Scene;
class SceneObject;
class Text;
}  // namespace eng

namespace taxi {

class DailyLoginUI;
class DailyMissionUI;
class SpinWheelManager;
class SpinWheelUI;

class DailyPanels {
public:
    DailyPanels(eng::Scene& scene, eng::SceneObject* canvas, bool developerButtons)
        : scene_(scene), ui_(scene), canvas_(canvas), developer_(developerButtons) {}

    // A button on the menu's left edge (slot 0 at the bottom) with a hidden "NotifBadge" child.
    eng::Button* openButton(const std::string& name, const std::string& persianCaption, eng::Color color,
                            int slot);
    DailyLoginUI* loginPanel(eng::Button* open);
    DailyMissionUI* missionsPanel(eng::Button* open);
    SpinWheelUI* wheelPanel(eng::Button* open, const SpinWheelManager& wheel);

private:
    // A hidden full-screen panel with a dimmed backdrop and a card of this size; returns the card.
    eng::SceneObject* panel(const std::string& name, eng::Vec2 cardSize, eng::SceneObject*& panelObject);
    eng::Text* text(eng::SceneObject* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 pos,
                    eng::Vec2 size, float fontSize, eng::Color color = eng::Color::white());
    eng::Button* developerButton(eng::SceneObject* card, const std::string& name, const std::string& caption,
                                 float x);

    eng::Scene& scene_;
    UiBuild ui_;
    eng::SceneObject* canvas_;
    bool developer_;
};

}  // namespace taxi

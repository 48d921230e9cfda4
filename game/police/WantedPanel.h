// The wanted panel of the city's interface, on a canvas of its own: five stars and the escape
// timer text at the top centre, a full-screen black image above everything for the arrest fade,
// and a developer status text (hidden unless the police overlay is on).
#pragma once

#include <array>

namespace eng {
class Image;
class Scene;
class SceneObject;
class Text;
}  // namespace eng

namespace taxi {

struct WantedPanelObjects {
    eng::SceneObject* canvas = nullptr;
    eng::SceneObject* wantedUI = nullptr;  // the stars' panel
    std::array<eng::Image*, 5> stars{};
    eng::Text* escapeTimerText = nullptr;
    eng::Image* blackScreen = nullptr;
    eng::Text* debugText = nullptr;
};

class WantedPanel {
public:
    static WantedPanelObjects build(eng::Scene& scene);
};

}  // namespace taxi

// The second pause layout: a dimmed background and a menu box that springs open and shrinks away
// on the real clock, with press handlers for buttons bound in the scene. The game clock stays
// frozen until the box has shrunk away; the menu button loads the menu scene at once.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace eng {
class FadeGroup;
class RectTransform;
class SceneObject;
}  // namespace eng

namespace taxi {

class PauseMenuController : public eng::Behaviour {
public:
    eng::Ref<eng::SceneObject> pauseButtonObject, pausePanelRoot;
    eng::Ref<eng::FadeGroup> backgroundGroup;
    eng::Ref<eng::RectTransform> menuBox;
    eng::Ref<eng::FadeGroup> menuBoxGroup;
    float animDuration = 0.28f;
    std::function<float(float)> openCurve = DefaultOpenCurve;
    std::function<float(float)> closeCurve = [](float p) { return 1.0f - p * p * (3.0f - 2.0f * p); };
    std::string mainMenuSceneName = "MainMenu";

    // Hides the layout (its references are set once the behaviour exists, so not at creation).
    void onFirstFrame() override;
    void onDestroy() override;
    void OnPauseButtonPressed() { Open(); }
    void OnResumeButtonPressed() { Close(); }
    void OnMenuButtonPressed();
    void Open();
    void Close();
    bool isOpen() const { return isOpen_; }

    // Through (0, 0) leaving at slope 2.2, (0.6, 1.08) flat, (1, 1) arriving at slope −0.4.
    static float DefaultOpenCurve(float p);

private:
    eng::Routine AnimateOpen();
    eng::Routine AnimateClose();
    eng::RoutineHandle animRoutine_;
    bool isOpen_ = false;
};

}  // namespace taxi

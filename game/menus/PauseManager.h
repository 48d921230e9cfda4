// Pausing the city: Escape (the back key), the on-screen pause button or the window losing the
// focus freezes the game clock and opens the pause panel; resume restores the clock at once; the
// menu button returns to the menu scene behind the loading panel. One live instance per scene.
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace eng {
class Button;
class RectTransform;
class SceneObject;
class Text;
}  // namespace eng

namespace taxi {

class PauseManager : public eng::Behaviour {
public:
    static inline eng::Ref<PauseManager> Instance;

    eng::Ref<eng::SceneObject> pausePanel, loadingPanel;
    eng::Ref<eng::Button> resumeButton, mainMenuButton, pauseButton;
    eng::Ref<eng::Text> pausedText, resumeButtonLabel, mainMenuButtonLabel, loadingText;
    std::string mainMenuSceneName = "Menu";

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onAppPause(bool paused) override;
    void onDestroy() override;

    void PauseGame();
    void ResumeGame();
    void GoToMainMenu();
    void ApplyPersianTexts();

    bool isPaused() const { return _isPaused; }
    bool isAnimating() const { return _isAnimating; }

private:
    void LoadSceneAsync(const std::string& sceneName);
    eng::RectTransform* _panelRT = nullptr;
    eng::Ref<eng::RectTransform> panelRef_;
    bool _isPaused = false;
    bool _isAnimating = false;
    float scaleBeforePause_ = 1.0f;
};

}  // namespace taxi

// The pause panel's controller.
#include "game/menus/PauseManager.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/menus/PauseKeyboard.h"
#include "game/menus/SceneLoadingScreen.h"
#include "game/menus/UIAnimator.h"
#include "game/progress/GameManager.h"

namespace taxi {

void PauseManager::onCreate() {
    // An instance that fails to claim the slot stops here and leaves its panel reference unset for
    // now.
    if (!eng::claimInstance(Instance, this)) return;
    if (pausePanel) panelRef_ = eng::Ref<eng::RectTransform>(pausePanel->getComponent<eng::RectTransform>());
}

void PauseManager::onDestroy() {
    // Clears the slot only if it is this instance's, so a duplicate being destroyed does not
    // unregister the live one.
    if (Instance.get() == this) Instance = {};
    // A scene left while paused must not leave the next one frozen or deaf.
    if (_isPaused) {
        world().clock().timeScale = scaleBeforePause_;
        PauseKeyboard::giveBack(world());
    }
}

void PauseManager::onFirstFrame() {
    // Second chance for the reference, in case pausePanel was assigned after onCreate ran.
    if (!panelRef_ && pausePanel)
        panelRef_ = eng::Ref<eng::RectTransform>(pausePanel->getComponent<eng::RectTransform>());
    ApplyPersianTexts();
    if (pausePanel) pausePanel->setActive(false);
    if (loadingPanel) loadingPanel->setActive(false);
    if (pauseButton) pauseButton->onClick.add([this] { PauseGame(); });
    if (resumeButton) resumeButton->onClick.add([this] { ResumeGame(); });
    if (mainMenuButton) mainMenuButton->onClick.add([this] { GoToMainMenu(); });
    if (pausePanel) UIAnimator::JuiceAllButtons(pausePanel->getComponent<eng::RectTransform>());
}

void PauseManager::ApplyPersianTexts() {
    if (pausedText) pausedText->text = Fa::faConvert("توقف بازی");
    if (resumeButtonLabel) resumeButtonLabel->text = Fa::faConvert("ادامه");
    if (mainMenuButtonLabel) mainMenuButtonLabel->text = Fa::faConvert("منو");
    if (loadingText) loadingText->text = Fa::faConvert("در حال بارگذاری...");
}

// One key both opens and closes. This still works while paused because PauseKeyboard leaves Escape
// as the one key that is read.
void PauseManager::onFrame() {
    auto* in = world().findSystem<eng::Input>();
    if (!in || !in->keyDown(eng::Key::Escape)) return;
    if (_isPaused)
        ResumeGame();
    else
        PauseGame();
}

void PauseManager::onAppPause(bool paused) {
    // Leaving the window or going to the background pauses; coming back leaves the panel up.
    if (paused && !_isPaused) PauseGame();
}

void PauseManager::PauseGame() {
    // The _isPaused test also protects the saved clock scale: a second pass would store the frozen
    // 0, and resuming would then leave the game stopped.
    if (_isAnimating || _isPaused) return;
    _isPaused = true;
    // Must be read before the next line sets it to 0. A game running at 0.5 is stored as 0.5 and
    // gets that back on resume, not 1.
    scaleBeforePause_ = world().clock().timeScale;
    world().clock().timeScale = 0.0f;
    PauseKeyboard::take(world());
    if (pauseButton) pauseButton->object().setActive(false);
    if (pausePanel) {
        pausePanel->setActive(true);
        UIAnimator::PanelOpen(panelRef_.get(), 0.0f);
    }
}

// The game runs again at once, while the panel is still closing. Until the close has finished,
// _isAnimating turns away further pause, resume and menu requests, so the panel is not reopened
// halfway and then hidden by the old callback.
void PauseManager::ResumeGame() {
    if (_isAnimating || !_isPaused) return;
    _isPaused = false;
    // Set before PanelClose is called, because the callback given to it is what clears the flag.
    _isAnimating = true;
    if (pausePanel && panelRef_) {
        // The scene may go away during the close animation, so the callback checks a Ref to this
        // object before using any member.
        eng::Ref<PauseManager> self(this);
        UIAnimator::PanelClose(panelRef_.get(), [self] {
            if (!self) return;
            if (self->pausePanel) self->pausePanel->setActive(false);
            self->_isAnimating = false;
        });
    } else {
        _isAnimating = false;
    }
    world().clock().timeScale = scaleBeforePause_;
    PauseKeyboard::giveBack(world());
    if (pauseButton) pauseButton->object().setActive(true);
}

// Works from the paused state and from a running game alike. The clock goes to 1 rather than to
// the saved scale, as the menu should not inherit the city's speed. Clearing _isPaused also keeps
// onDestroy() from putting the old scale back when this scene is torn down.
void PauseManager::GoToMainMenu() {
    if (_isAnimating) return;
    _isAnimating = true;
    _isPaused = false;
    world().clock().timeScale = 1.0f;
    PauseKeyboard::giveBack(world());
    // Leaving the city is a save point.
    if (GameManager* gm = GameManager::Instance.get()) gm->SaveGame();
    // Shown before the pause panel starts to close, so that the loading panel is already up when
    // the pause panel is gone.
    if (loadingPanel) loadingPanel->setActive(true);
    if (pausePanel && panelRef_) {
        eng::Ref<PauseManager> self(this);
        UIAnimator::PanelClose(panelRef_.get(), [self] {
            if (!self) return;
            if (self->pausePanel) self->pausePanel->setActive(false);
            // Clear for a moment only: LoadSceneAsync() sets the flag again on entry and leaves it
            // set.
            self->_isAnimating = false;
            self->LoadSceneAsync(self->mainMenuSceneName);
        });
    } else {
        LoadSceneAsync(mainMenuSceneName);
    }
}

// Tries the loading screen found on loadingPanel or above it first. If there is none, or its
// Load() returns false, the world loads the scene directly, so a missing loading screen does not
// block the way to the menu.
void PauseManager::LoadSceneAsync(const std::string& sceneName) {
    _isAnimating = true;  // leaving: no more pause requests
    SceneLoadingScreen* screen =
        loadingPanel ? loadingPanel->getComponentInParent<SceneLoadingScreen>() : nullptr;
    if (screen) {
        screen->minLoadingTime = 0.0f;
        if (screen->Load(sceneName)) return;
    }
    world().loadSceneAsync(sceneName);
}

}  // namespace taxi

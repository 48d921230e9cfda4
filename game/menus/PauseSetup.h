// The city's menu pieces in one call each: the pause button, the pause panel (resume, settings,
// back to the menu) with its loading screen, or the springing pause box instead, and the garage's
// chosen car by the garage.
//   PauseObjects p = addPause(ctx);  // after the in-game interface
//   addSelectedCar(ctx);            // after the garage car templates have their driving
#pragma once

namespace eng {
class Button;
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi {

class PauseManager;
class PauseMenuController;
class SceneLoadingScreen;
class SelectedCarSpawner;
class SettingsPanel;
struct InstallContext;

struct PauseObjects {
    PauseManager* manager = nullptr;
    eng::Button* pauseButton = nullptr;
    eng::Button* resumeButton = nullptr;
    eng::Button* menuButton = nullptr;
    eng::Button* settingsButton = nullptr;
    eng::SceneObject* panel = nullptr;
    SettingsPanel* settings = nullptr;
    SceneLoadingScreen* loading = nullptr;
};

// Over ctx.hudCanvas; the settings switch its "mobileControls" on and off.
PauseObjects addPause(InstallContext& ctx);

struct PauseMenuBoxObjects {
    PauseMenuController* controller = nullptr;
    eng::Button* pauseButton = nullptr;
    eng::Button* resumeButton = nullptr;
    eng::Button* menuButton = nullptr;
    eng::SceneObject* root = nullptr;  // the pause layer: dimmed background and menu box
};

// The other pause layout, for a scene that uses it instead of addPause: a dimmed background and a
// box that springs open (PauseMenuController), with resume and back-to-the-menu buttons; Escape
// and leaving the window open it too (PauseMenuKeys).
PauseMenuBoxObjects addPauseMenuBox(InstallContext& ctx);
// The garage's choice among ctx.garageCars at ctx.playerCarSpawn, made on the scene's first frame
// (the player starts on foot when none was chosen).
SelectedCarSpawner* addSelectedCar(InstallContext& ctx);

}  // namespace taxi

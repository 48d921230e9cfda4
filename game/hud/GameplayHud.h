// The in-game interface of the city: the canvas named "Canvas" with "mobileControls", where each
// subsystem puts its own controls, and the experience bar "XP-Slider" with its texts "XP" and
// "level". Installed before the subsystems that add to it.
//   GameplayHud hud = addGameplayHud(ctx);  // ctx.hudCanvas is the canvas
#pragma once

namespace eng {
class SceneObject;
class Slider;
}  // namespace eng

namespace taxi {

class GameData;
struct InstallContext;

struct GameplayHud {
    eng::SceneObject* canvas = nullptr;
    eng::SceneObject* mobileControls = nullptr;
    eng::Slider* xpSlider = nullptr;
};

// Builds the canvas and the experience bar, shows the player's record on it and sets ctx.hudCanvas.
GameplayHud addGameplayHud(InstallContext& ctx);

// Shows the player's record on the experience bar.
void refreshXP(const GameplayHud& hud);

// The experience bar's read-outs, "level" ("Lv." and the level) and "XP" (experience over the
// level's need), in Persian digits as every figure on screen; for whoever refreshes the bar.
void writeXPTexts(eng::SceneObject& bar, const GameData& record);

}  // namespace taxi

// The menu scene's interface in one call: the head-up display (profile with name, level and XP,
// coins, the rank card), the garage carousel over the cars given, the start button, the row of menu
// buttons that other panels add theirs to, the first-run name entry, the settings and statistics
// panels and the loading screen.
//   MenuShell m = addMainMenu(scene, garageCars);
//   eng::Button* b = addMenuButton(m, "Leaderboard_OpenBtn", "رتبه‌ها");
#pragma once

#include <string>
#include <vector>

#include "game/menus/CarSelectSystem.h"

namespace eng {
class Button;
class InputField;
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi {

class MenuHUD;
class PanelDataController;
class SceneLoadingScreen;
class SettingsPanel;

struct MenuShell {
    eng::SceneObject* canvas = nullptr;
    eng::SceneObject* panelMenu = nullptr;  // "Panel_Menu": the entries that come in one by one
    eng::SceneObject* buttonRow = nullptr;  // where addMenuButton puts the menu's buttons
    MenuHUD* hud = nullptr;
    CarSelectSystem* garage = nullptr;
    eng::Button* startButton = nullptr;
    eng::Button* settingsButton = nullptr;
    eng::SceneObject* namePanel = nullptr;
    eng::InputField* nameInput = nullptr;
    eng::Button* saveNameButton = nullptr;
    SettingsPanel* settings = nullptr;
    PanelDataController* statistics = nullptr;
    eng::Button* statisticsButton = nullptr;
    SceneLoadingScreen* loading = nullptr;
    int menuButtons = 0;
};

// cars: the garage's list, each with its template (kept out of play) and its figures.
MenuShell addMainMenu(eng::Scene& scene, const std::vector<CarSelectSystem::CarData>& cars);
// Puts a button made elsewhere into that row under the given name.
void placeInMenuRow(MenuShell& menu, eng::Button* button, const std::string& name);
// A menu button in the row on the left (a direct child of "Panel_Menu", so that it comes in with
// the menu's entrance when its name is one of MenuHUD::entranceNames()).
eng::Button* addMenuButton(MenuShell& menu, const std::string& name, const std::string& persianCaption);
// The statistics panel (coins, deliveries, escapes, level and XP), hidden until shown.
PanelDataController* addStatisticsPanel(eng::Scene& scene, eng::SceneObject* canvas);
// The loading screen, a canvas of its own drawn over everything (kept across the switch it covers).
SceneLoadingScreen* addLoadingScreen(eng::Scene& scene, const std::string& fixedText = "");

}  // namespace taxi

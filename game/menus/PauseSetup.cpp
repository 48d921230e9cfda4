// Layout of the pause pieces of the city and the chosen car's spawner.
#include "game/menus/PauseSetup.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/InstallContext.h"
#include "game/menus/MenuSetup.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/PauseManager.h"
#include "game/menus/SceneLoadingScreen.h"
#include "game/menus/SelectedCarSpawner.h"
#include "game/menus/SettingsPanel.h"

namespace taxi {

using eng::Color;
using eng::Ref;
using eng::SceneObject;

PauseObjects addPause(InstallContext& ctx) {
    eng::Scene& s = ctx.scene;
    MenuWidgets ui{s};
    SceneObject* onScreenControls = ctx.hudCanvas ? ctx.hudCanvas->findDeep("mobileControls") : nullptr;
    PauseObjects p;
    // Over the city's own interface.
    SceneObject* root = s.createObject("PauseCanvas");
    auto* canvas = root->addComponent<eng::Canvas>();
    canvas->referenceResolution = {1920, 1080};
    canvas->sortOrder = 50;
    // Top centre, clear of the counters and buttons in the corners.
    p.pauseButton = ui.button(root, "PauseButton", {0.5f, 1}, {0, -75}, {100, 100}, "", MenuWidgets::kButton);
    // Two bars: the pause sign.
    for (float x : {-17.0f, 17.0f}) {
        eng::Image* bar =
            ui.panel(&p.pauseButton->object(), "Bar", {0.5f, 0.5f}, {x, 0}, {20, 56}, Color::white());
        bar->raycastTarget = false;
    }
    eng::Image* panel =
        ui.panel(root, "Panel_Pause", {0.5f, 0.5f}, {0, 0}, {720, 640}, Color{0.07f, 0.09f, 0.15f, 0.95f});
    p.panel = &panel->object();
    eng::Text* title =
        ui.labelAt(p.panel, "PausedText", {0.5f, 1}, {0, -80}, {640, 100}, "", 70, MenuWidgets::kAccent);
    p.resumeButton =
        ui.button(p.panel, "Resume", {0.5f, 1}, {0, -220}, {460, 110}, "", MenuWidgets::kGreen, 50);
    p.settingsButton = ui.button(p.panel, "Settings_OpenBtn", {0.5f, 1}, {0, -350}, {460, 110}, "تنظیمات");
    p.menuButton = ui.button(p.panel, "MainMenu", {0.5f, 1}, {0, -480}, {460, 110}, "");

    p.settings = addSettingsPanel(s, root);
    p.settings->onScreenControls = Ref<SceneObject>(onScreenControls);
    SettingsPanel* settings = p.settings;
    p.settingsButton->onClick.add([settings] { settings->Open(); });

    p.loading = addLoadingScreen(s, "در حال بارگذاری...");
    auto* pm = root->addComponent<PauseManager>();
    pm->pausePanel = Ref<SceneObject>(p.panel);
    pm->loadingPanel = p.loading->panel;
    pm->pauseButton = Ref<eng::Button>(p.pauseButton);
    pm->resumeButton = Ref<eng::Button>(p.resumeButton);
    pm->mainMenuButton = Ref<eng::Button>(p.menuButton);
    pm->pausedText = Ref<eng::Text>(title);
    pm->resumeButtonLabel = Ref<eng::Text>(MenuWidgets::caption(p.resumeButton));
    pm->mainMenuButtonLabel = Ref<eng::Text>(MenuWidgets::caption(p.menuButton));
    pm->loadingText = p.loading->text;
    p.manager = pm;
    return p;
}

SelectedCarSpawner* addSelectedCar(InstallContext& ctx) {
    auto* spawner = ctx.scene.createObject("SelectedCarSpawner")->addComponent<SelectedCarSpawner>();
    for (const CarTemplate& t : ctx.garageCars) {
        spawner->carTemplates.emplace_back(t.body);
        spawner->carNames.push_back(t.body ? t.body->name : std::string());
    }
    spawner->spawnPoint = Ref<SceneObject>(ctx.playerCarSpawn);
    return spawner;
}

}  // namespace taxi

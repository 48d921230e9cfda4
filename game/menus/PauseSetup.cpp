// Layouts of the city's two pause controllers and the chosen car's spawner.
#include "game/menus/PauseSetup.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/InstallContext.h"
#include "game/menus/MenuSetup.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/PauseManager.h"
#include "game/menus/PauseMenuController.h"
#include "game/menus/PauseMenuKeys.h"
#include "game/menus/PointerCaptureHint.h"
#include "game/menus/SceneLoadingScreen.h"
#include "game/menus/SelectedCarSpawner.h"
#include "game/menus/SettingsPanel.h"

namespace taxi {

using eng::Color;
using eng::Ref;
using eng::SceneObject;

namespace {
// The canvas over the city's own interface, with the pause button in the top right corner under the
// coin counter: clear of the wanted stars and the ride panel (with its fare) across the top middle,
// and of the buttons at the screen's edge.
SceneObject* pauseCanvas(const MenuWidgets& ui, eng::Button*& pauseButton) {
    SceneObject* root = ui.scene.createObject("PauseCanvas");
    auto* canvas = root->addComponent<eng::Canvas>();
    canvas->referenceResolution = {1920, 1080};
    canvas->sortOrder = 50;
    // 150 units: 9 mm on a 6.5-inch 2400x1080 phone.
    pauseButton = ui.button(root, "PauseButton", {1, 1}, {-440, -225}, {150, 150}, "", MenuWidgets::kButton);
    // Two bars: the pause sign.
    for (float x : {-22.0f, 22.0f}) {
        eng::Image* bar =
            ui.panel(&pauseButton->object(), "Bar", {0.5f, 0.5f}, {x, 10}, {26, 76}, Color::white());
        bar->raycastTarget = false;
    }
    // While the mouse looks around it cannot click the button: the button names the key instead.
    eng::Text* key = ui.labelAt(&pauseButton->object(), "Key", {0.5f, 0}, {0, 22}, {140, 36}, "Esc", 28,
                                Color{0.85f, 0.9f, 1, 1}, false);
    key->object().setActive(false);
    pauseButton->object().addComponent<PointerCaptureHint>()->hint = Ref<SceneObject>(&key->object());
    return root;
}
}  // namespace

PauseObjects addPause(InstallContext& ctx) {
    eng::Scene& s = ctx.scene;
    MenuWidgets ui{s};
    SceneObject* mobileControls = ctx.hudCanvas ? ctx.hudCanvas->findDeep("mobileControls") : nullptr;
    PauseObjects p;
    SceneObject* root = pauseCanvas(ui, p.pauseButton);
    // While paused only the pause menu answers: the panel is a dimmed layer over the whole city's
    // interface, oversized so that it still covers the screen while it springs open, with the box
    // in its middle.
    eng::Image* panel =
        ui.panel(root, "Panel_Pause", {0.5f, 0.5f}, {0, 0}, {4000, 3000}, Color{0.0f, 0.0f, 0.0f, 0.45f});
    p.panel = &panel->object();
    SceneObject* box =
        &ui.panel(p.panel, "Box", {0.5f, 0.5f}, {0, 0}, {720, 760}, Color{0.07f, 0.09f, 0.15f, 0.95f})
             ->object();
    eng::Text* title =
        ui.labelAt(box, "PausedText", {0.5f, 1}, {0, -80}, {640, 100}, "", 70, MenuWidgets::kAccent);
    p.resumeButton = ui.button(box, "Resume", {0.5f, 1}, {0, -230}, {460, 150}, "", MenuWidgets::kGreen, 50);
    p.settingsButton = ui.button(box, "Settings_OpenBtn", {0.5f, 1}, {0, -400}, {460, 150}, "تنظیمات");
    p.menuButton = ui.button(box, "MainMenu", {0.5f, 1}, {0, -570}, {460, 150}, "");

    p.settings = addSettingsPanel(s, root);
    if (mobileControls)
        for (const char* panel : {"foot", "drive"})
            if (SceneObject* o = mobileControls->find(panel)) p.settings->onScreenControls.emplace_back(o);
    // The stored choice holds from the city's first frame, before the panel is ever opened.
    SettingsPanel::ShowOnScreenControls(p.settings->onScreenControls, SettingsPanel::OnScreenControlsOn());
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

PauseMenuBoxObjects addPauseMenuBox(InstallContext& ctx) {
    eng::Scene& s = ctx.scene;
    MenuWidgets ui{s};
    PauseMenuBoxObjects p;
    SceneObject* root = pauseCanvas(ui, p.pauseButton);
    // The whole pause layer: the dimmed city behind, the box springing open over it.
    p.root = &ui.fill(root, "PauseLayer")->object();
    SceneObject* dim = &ui.fill(p.root, "Dim")->object();
    dim->addComponent<eng::Image>()->color = {0, 0, 0, 0.55f};
    auto* dimGroup = dim->addComponent<eng::FadeGroup>();
    eng::Image* box =
        ui.panel(p.root, "MenuBox", {0.5f, 0.5f}, {0, 0}, {680, 600}, Color{0.07f, 0.09f, 0.15f, 0.97f});
    auto* boxGroup = box->object().addComponent<eng::FadeGroup>();
    ui.labelAt(&box->object(), "PausedText", {0.5f, 1}, {0, -80}, {600, 100}, "توقف بازی", 70,
               MenuWidgets::kAccent);
    p.resumeButton = ui.button(&box->object(), "Resume", {0.5f, 1}, {0, -240}, {440, 150}, "ادامه",
                               MenuWidgets::kGreen, 50);
    p.menuButton = ui.button(&box->object(), "MainMenu", {0.5f, 1}, {0, -420}, {440, 150}, "منو");

    auto* c = root->addComponent<PauseMenuController>();
    c->pauseButtonObject = Ref<SceneObject>(&p.pauseButton->object());
    c->pausePanelRoot = Ref<SceneObject>(p.root);
    c->backgroundGroup = Ref<eng::FadeGroup>(dimGroup);
    c->menuBox = Ref<eng::RectTransform>(box->object().getComponent<eng::RectTransform>());
    c->menuBoxGroup = Ref<eng::FadeGroup>(boxGroup);
    // This game's menu scene.
    c->mainMenuSceneName = "Menu";
    p.pauseButton->onClick.add([c] { c->OnPauseButtonPressed(); });
    p.resumeButton->onClick.add([c] { c->OnResumeButtonPressed(); });
    p.menuButton->onClick.add([c] { c->OnMenuButtonPressed(); });
    root->addComponent<PauseMenuKeys>()->controller = Ref<PauseMenuController>(c);
    p.controller = c;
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

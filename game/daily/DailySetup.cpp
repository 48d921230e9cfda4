/*
 * Adds the daily features to a scene, with one entry for the menu and one for the city. Both make
 * sure of the mission manager first, before anything that listens to it. The menu then gets its
 * login and wheel managers, the open buttons and lastly the panels, which need both.
 */
#include "game/daily/DailySetup.h"

#include <cstdlib>
#include <string_view>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "game/common/InstallContext.h"
#include "game/daily/DailyDeveloperKeys.h"
#include "game/daily/DailyLoginManager.h"
#include "game/daily/DailyMissionManager.h"
#include "game/daily/DailyMissionNotif.h"
#include "game/daily/DailyPanels.h"
#include "game/daily/SpinWheelManager.h"

namespace taxi {

bool dailyDeveloperButtonsWanted() {
    const char* v = std::getenv("TAXI_DAILY_DEBUG");
    // Only the exact value "1" counts; an unset variable, "true" or "01" leaves the aids off.
    return v && std::string_view(v) == "1";
}

DailyMissionManager* ensureDailyMissions(eng::Scene& scene) {
    // An existing manager is reused whatever scene is passed, so entering the menu and then the
    // city does not add a second.
    if (auto* dm = DailyMissionManager::Instance.get()) return dm;
    return scene.createObject("DailyMissionManager")->addComponent<DailyMissionManager>();
}

DailyMenuObjects addDailyPanels(eng::Scene& scene, eng::SceneObject* canvas, bool developerButtons) {
    DailyMenuObjects d;
    ensureDailyMissions(scene);
    d.login = scene.createObject("DailyLoginManager")->addComponent<DailyLoginManager>();
    d.wheel = scene.createObject("SpinWheelManager")->addComponent<SpinWheelManager>();
    // Without a canvas the managers still run, but every button and UI pointer in the result stays
    // null.
    if (!canvas) return d;
    DailyPanels panels(scene, canvas, developerButtons);
    d.loginButton = panels.openButton("DailyLogin_OpenBtn", "جایزه روزانه", {0.95f, 0.6f, 0.1f, 0.92f}, 0);
    d.missionsButton =
        panels.openButton("DailyMission_OpenBtn", "ماموریت‌ها", {0.15f, 0.5f, 0.8f, 0.92f}, 1);
    d.wheelButton = panels.openButton("SpinWheel_OpenBtn", "گردونه شانس", {0.75f, 0.2f, 0.5f, 0.92f}, 2);
    d.loginUI = panels.loginPanel(d.loginButton);
    d.missionsUI = panels.missionsPanel(d.missionsButton);
    // The rewards are read during this call, so the wheel manager must have them by the time
    // addComponent returns.
    d.wheelUI = panels.wheelPanel(d.wheelButton, *d.wheel);
    return d;
}

DailyMissionNotif* addDailyNotice(InstallContext& ctx) {
    ensureDailyMissions(ctx.scene);
    if (dailyDeveloperButtonsWanted())
        ctx.scene.createObject("DailyDeveloperKeys")->addComponent<DailyDeveloperKeys>();
    if (!ctx.hudCanvas) return nullptr;
    // The notice's positions are laid out on a 1280 x 720 screen; scaled up to the canvas.
    eng::SceneObject* o = ctx.scene.createObject("DailyMissionNotif", ctx.hudCanvas);
    auto* rt = o->addComponent<eng::RectTransform>();
    rt->sizeDelta = {1280, 720};
    // 1280 x 720 times 1.5 covers 1920 x 1080; the notice's resting x of 501 becomes 751.5 on the
    // canvas.
    rt->setLocalScale({1.5f, 1.5f, 1.0f});
    return o->addComponent<DailyMissionNotif>();
}

}  // namespace taxi

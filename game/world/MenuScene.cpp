// The menu scene: the yard, the camera, the garage's cars and the menu's interface.
#include "game/world/MenuScene.h"

#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/autopilot/AutopilotSetup.h"
#include "game/daily/DailySetup.h"
#include "game/leaderboard/LeaderboardSetup.h"
#include "game/menus/CarStats.h"
#include "game/menus/MenuWidgets.h"
#include "game/world/GameScenes.h"
#include "game/world/Services.h"
#include "game/world/Templates.h"
#include "game/world/city/CityBuilder.h"
#include "game/world/city/ModelKit.h"

namespace taxi {

using eng::Color;
using eng::SceneObject;
using eng::Vec3;

// Builds the menu scene from the ground up: camera, sun and yard first, then one body and one
// offer for each garage car, then the interface over them. The car list goes to addMainMenu, which
// returns the shell whose canvas and button row the daily panels and the leaderboard are then hung
// into, so these must come after it. The autopilot is added last, and only when the scene options
// ask for it.
MenuShell MenuScene::build(eng::Scene& s) {
    ensurePersistentServices(s);

    // A yard under the afternoon sun; the garage's car turns at its centre.
    SceneObject* cam = s.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->setPosition({0, 2.3f, 7.4f});
    cam->lookAt({0, 0.55f, 0});
    auto* c = cam->addComponent<eng::Camera>();
    c->clearFlags = eng::CameraClear::Sky;
    c->backgroundColor = CityBuilder::skyColor();
    cam->addComponent<eng::AudioListener>();
    SceneObject* sun = s.createObject("Sun");
    sun->setRotation(eng::Quat::euler(40, -140, 0));
    auto* l = sun->addComponent<eng::Light>(eng::LightType::Directional);
    l->color = {1.0f, 0.93f, 0.8f, 1};
    CityBuilder::applyDaylight(s.world());
    SceneObject* yard = s.createObject("Yard");
    eng::Mesh ym = eng::Mesh::disc(9.0f, 40, Color{0.55f, 0.55f, 0.57f, 1});
    // The box is given by its centre and full size, so the lawn's top lies at -0.05 + 0.025 =
    // -0.025. Being a little below zero keeps it from coinciding with the paved disc and
    // flickering.
    ModelKit::addBox(ym, {0, -0.05f, 0}, {200, 0.05f, 200}, Color{0.42f, 0.52f, 0.33f, 1});
    yard->addComponent<eng::MeshRenderer>(eng::makeMesh(std::move(ym)), ModelKit::vertexColored(), true);

    // The garage's cars: their bodies, offers and the figures their driving settings give.
    std::vector<CarSelectSystem::CarData> cars;
    const auto& specs = Templates::garageCarSpecs();
    // The same index picks the offer and the body, so a card's name, price and figures belong to
    // the car shown with it.
    for (int i = 0; i < static_cast<int>(specs.size()); ++i) {
        const Templates::CarSpec& offer = specs[static_cast<size_t>(i)];
        SceneObject* body = Templates::garageCar(s, i);
        CarSelectSystem::CarData d;
        d.carName = offer.name;
        d.templateObject = eng::Ref<SceneObject>(body);
        d.description = offer.description;
        // The price alone decides the type: 2500 coins gives Coins, while 0 gives Free. The
        // required level is passed on separately.
        d.purchaseType =
            offer.coinPrice > 0 ? CarSelectSystem::PurchaseType::Coins : CarSelectSystem::PurchaseType::Free;
        d.coinPrice = offer.coinPrice;
        d.requiredLevel = offer.requiredLevel;
        // The figures come from the same Templates::handling that the city scene stores beside its
        // garage cars, so a change to a spec shows both in the menu and on the road.
        const CarStats st = CarStats::of(*body, Templates::handling(offer));
        d.topSpeed = st.topSpeed;
        d.acceleration = st.acceleration;
        d.handling = st.handling;
        d.braking = st.braking;
        cars.push_back(std::move(d));
    }
    MenuShell m = addMainMenu(s, cars);
    MenuWidgets ui{s};
    eng::Text* title =
        ui.labelAt(m.canvas, "Title", {0.5f, 1}, {0, -85}, {700, 150}, "تاکسی", 120, MenuWidgets::kAccent);
    // Drawn first, under the menu's panels (settings, statistics) that open over it.
    title->object().setSiblingIndex(0);

    DailyMenuObjects daily = addDailyPanels(s, m.canvas, dailyDeveloperButtonsWanted());
    // The daily buttons are made on the canvas first and then moved into the shell's row, in the
    // order of these calls.
    placeInMenuRow(m, daily.loginButton, "DailyLogin_OpenBtn");
    placeInMenuRow(m, daily.missionsButton, "DailyMission_OpenBtn");
    placeInMenuRow(m, daily.wheelButton, "SpinWheel_OpenBtn");
    Leaderboard::LeaderboardObjects lb = Leaderboard::addLeaderboard(s, m.canvas);
    placeInMenuRow(m, lb.openButton, "Leaderboard_OpenBtn");
    if (sceneOptions().autopilot) addMenuAutopilot(s);
    return m;
}

}  // namespace taxi

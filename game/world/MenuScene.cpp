// The first menu: title, coins, level and the start button over a car on show.
#include "game/world/MenuScene.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Format.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/common/UiBuild.h"
#include "game/daily/DailySetup.h"
#include "game/leaderboard/LeaderboardSetup.h"
#include "game/progress/GameManager.h"
#include "game/world/Services.h"
#include "game/world/Templates.h"
#include "game/world/city/CityBuilder.h"
#include "game/world/city/ModelKit.h"

namespace taxi {

using eng::Color;
using eng::RectTransform;
using eng::SceneObject;
using eng::Vec3;

MenuObjects MenuScene::build(eng::Scene& s) {
    ensurePersistentServices(s);
    MenuObjects m;
    UiBuild ui(s);

    // A car on show in a small yard under the afternoon sun.
    SceneObject* cam = s.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->setPosition({4.2f, 2.1f, 5.6f});
    cam->lookAt({0, 0.7f, 0});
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
    ModelKit::addBox(ym, {0, -0.05f, 0}, {200, 0.05f, 200}, Color{0.42f, 0.52f, 0.33f, 1});
    yard->addComponent<eng::MeshRenderer>(eng::makeMesh(std::move(ym)), ModelKit::vertexColored(), true);
    SceneObject* car = Templates::buildCar(s, Templates::garageCarSpecs()[1]);
    car->setRotation(eng::Quat::euler(0, 95, 0));
    // On show only: no physics needed.
    for (auto* b : car->getComponentsInChildren<eng::Behaviour>(true))
        if (!dynamic_cast<eng::MeshRenderer*>(b) && !dynamic_cast<eng::Animator*>(b)) b->setEnabled(false);

    // Interface.
    SceneObject* canvas = s.createObject("Canvas");
    canvas->addComponent<eng::Canvas>()->referenceResolution = {1920, 1080};
    m.canvas = canvas;
    RectTransform* band = ui.element(canvas, "TitleBand", {0.5f, 1}, {0, -150}, {1920, 230});
    band->object().addComponent<eng::Image>()->color = {0.05f, 0.07f, 0.12f, 0.55f};
    RectTransform* title = ui.element(canvas, "Title", {0.5f, 1}, {0, -150}, {1200, 200});
    ui.rtlText(&title->object(), "تاکسی", 150, Color{1.0f, 0.80f, 0.12f, 1});
    m.title = &title->object();

    const GameManager* gm = GameManager::Instance.get();
    const int coins = gm && gm->Data ? gm->Data->coins : 0;
    const int level = gm && gm->Data ? gm->Data->playerLevel : 1;
    RectTransform* coinsRt = ui.element(canvas, "Coins", {1, 1}, {-250, -340}, {420, 90});
    coinsRt->object().addComponent<eng::Image>()->color = {0.05f, 0.07f, 0.12f, 0.6f};
    ui.rtlText(&ui.fill(&coinsRt->object(), "Text")->object(),
               "سکه: " + eng::formatN0(static_cast<int64_t>(coins)), 48, Color{1.0f, 0.85f, 0.3f, 1});
    m.coins = &coinsRt->object();
    RectTransform* levelRt = ui.element(canvas, "Level", {0, 1}, {250, -340}, {420, 90});
    levelRt->object().addComponent<eng::Image>()->color = {0.05f, 0.07f, 0.12f, 0.6f};
    ui.rtlText(&ui.fill(&levelRt->object(), "Text")->object(), "سطح " + std::to_string(level), 48,
               Color::white());
    m.level = &levelRt->object();

    RectTransform* start = ui.element(canvas, "StartButton", {0.5f, 0}, {0, 170}, {520, 150});
    start->object().addComponent<eng::Image>()->color = {0.12f, 0.55f, 0.25f, 0.92f};
    auto* btn = start->object().addComponent<eng::Button>();
    ui.label(&start->object(), Fa::faConvert("شروع بازی"), 64);
    eng::World* world = &s.world();
    btn->onClick.add([world] { world->loadScene("Gameplay"); });
    m.startButton = btn;
    Leaderboard::addLeaderboard(s, canvas);
    addDailyPanels(s, canvas, dailyDeveloperButtonsWanted());
    return m;
}

}  // namespace taxi

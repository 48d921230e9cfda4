// Assembly of the city scene.
#include "game/world/GameplayScene.h"

#include <cstdlib>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/common/GameLayers.h"
#include "game/menus/PopupBounceListener.h"
#include "game/player/CameraRigManager.h"
#include "game/player/CameraRigMobileInput.h"
#include "game/player/CarCrashDetector.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerMovement.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/player/PlayerShooting.h"
#include "game/player/RigCamera.h"
#include "game/traffic/CarSpawner.h"
#include "game/traffic/TrafficSetup.h"
#include "game/world/DeveloperView.h"
#include "game/world/GameScenes.h"
#include "game/world/ModelKit.h"
#include "game/world/Services.h"
#include "game/world/Templates.h"

namespace taxi {

using eng::Quat;
using eng::SceneObject;
using eng::Vec3;

namespace {

SceneObject* rigCamera(eng::Scene& s, SceneObject* parent, const char* name, SceneObject* target,
                       float distance, float height, float lookAt, bool autoCenter) {
    SceneObject* o = s.createObject(name, parent);
    auto* rc = o->addComponent<RigCamera>();
    rc->followTarget = target;
    rc->lookAtHeight = lookAt;
    auto* in = o->addComponent<CameraRigMobileInput>();
    in->cameraDistance = distance;
    in->cameraHeight = height;
    in->autoCenter = autoCenter;
    return o;
}

SceneObject* buildPlayer(eng::Scene& s, const CityObjects& city, GameplayObjects& g) {
    Templates::FigureLook look;
    look.shirt = {0.95f, 0.78f, 0.15f, 1};
    look.trousers = {0.18f, 0.22f, 0.35f, 1};
    SceneObject* p = Templates::buildFigure(s, "Player", Templates::FigureKind::Player, look);
    p->tag = "Player";
    for (SceneObject* o : s.objects())
        if (o->isChildOf(p) || o == p) o->layer = GameLayers::Player;
    if (SceneObject* spawn = city.playerFootSpawn)
        p->setPositionAndRotation(spawn->position(), spawn->rotation());

    // The gun in the right hand; its muzzle looks along the arm (forward while aiming).
    SceneObject* arm = p->findDeep("ArmR");
    SceneObject* gun = s.createObject("Gun", arm);
    gun->setLocalPosition({0, -0.6f, 0.08f});
    gun->setLocalRotation(Quat::euler(90, 0, 0));
    eng::Mesh gm;
    ModelKit::addBox(gm, {0, 0, 0.1f}, {0.05f, 0.1f, 0.28f}, eng::Color{0.12f, 0.12f, 0.13f, 1});
    ModelKit::addBox(gm, {0, -0.08f, 0.0f}, {0.045f, 0.14f, 0.06f}, eng::Color{0.2f, 0.15f, 0.1f, 1});
    gun->addComponent<eng::MeshRenderer>(eng::makeMesh(std::move(gm)), ModelKit::vertexColored());
    SceneObject* muzzle = s.createObject("Muzzle", gun);
    muzzle->setLocalPosition({0, 0, 0.26f});

    auto* cap = p->addComponent<eng::CharacterCapsule>();
    cap->setRadius(0.35f);
    cap->setHeight(1.8f);
    cap->setCenter({0, 0.9f, 0});
    auto* move = p->addComponent<PlayerMovement>();
    move->cameraTransform = g.camera;
    move->joystick = g.hud.joystick;
    move->onpc = true;
    auto* shoot = p->addComponent<PlayerShooting>();
    shoot->player = move;
    shoot->bulletSpawnPoint = muzzle;
    shoot->crosshair = g.hud.crosshair;
    shoot->onpc = true;
    shoot->aimLayerMask =
        eng::kAllLayers & ~eng::layerBit(GameLayers::Player) & ~eng::layerBit(eng::Layers::IgnoreRaycast);
    auto* enter = p->addComponent<EnterCar>();
    enter->gun = gun;
    enter->OnfootControls = g.hud.footControls;
    enter->driveControls = g.hud.driveControls;
    enter->carButton = g.hud.carButton;
    enter->findPassengerBtn = g.hud.findPassengerBtn;
    GameplayHud::bind(g.hud, enter, move, shoot);
    return p;
}

}  // namespace

GameplayObjects GameplayScene::build(eng::Scene& s, const Options& o) {
    ensurePersistentServices(s);
    GameplayObjects g;
    const uint64_t seed = o.seed ? o.seed : citySeed();
    CityBuilder::Options co;
    co.bakeNavigation = o.bakeNavigation;
    g.city = CityBuilder::build(s, CityLayout::Generate(seed), co);

    // Templates.
    for (int i = 0; i < static_cast<int>(Templates::garageCarSpecs().size()); ++i)
        g.garageCarTemplates.push_back(Templates::garageCar(s, i));
    for (int i = 0; i < 4; ++i) g.driverTemplates.push_back(Templates::driver(s, i));
    for (int i = 0; i < static_cast<int>(Templates::trafficCarSpecs().size()); ++i)
        g.trafficCarTemplates.push_back(Templates::trafficCar(s, i, g.driverTemplates));
    g.policeTemplate = Templates::policeCar(s);
    for (int i = 0; i < 4; ++i) g.pedestrianTemplates.push_back(Templates::pedestrian(s, i));
    for (int i = 0; i < 4; ++i) g.walkerTemplates.push_back(Templates::walker(s, i));
    for (int i = 0; i < 3; ++i) g.passengerTemplates.push_back(Templates::passenger(s, i));

    // Camera: the real camera follows the active rig camera.
    g.camera = s.createObject("Main Camera");
    g.camera->tag = "MainCamera";
    auto* cam = g.camera->addComponent<eng::Camera>();
    cam->clearFlags = eng::CameraClear::Sky;
    cam->backgroundColor = CityBuilder::skyColor();
    cam->farClipPlane = 900.0f;
    cam->fieldOfView = 60.0f;
    g.camera->addComponent<eng::AudioListener>();
    g.camera->addComponent<CameraRigBrain>()->blendTime = 0.6f;

    g.hud = GameplayHud::build(s);
    g.player = buildPlayer(s, g.city, g);

    // The rig: on foot, aiming over the shoulder, and in the car (the player sits in the seat).
    g.cameraRig = s.createObject("CameraRig");
    SceneObject* foot = rigCamera(s, g.cameraRig, "VCamFoot", g.player, 5.0f, 2.0f, 1.5f, false);
    SceneObject* aim = rigCamera(s, g.cameraRig, "VCamAim", g.player, 2.2f, 1.7f, 1.6f, false);
    SceneObject* car = rigCamera(s, g.cameraRig, "VCamCar", g.player, 7.5f, 2.8f, 1.0f, true);
    auto* rig = g.cameraRig->addComponent<CameraRigManager>();
    rig->vcamFoot = foot;
    rig->vcamAim = aim;
    rig->vcamCar = car;
    rig->SetState(CameraRigManager::CamState::Foot);

    // The player's own car waits in front of the garage (the garage's choice comes later).
    if (!g.garageCarTemplates.empty() && g.city.playerCarSpawn) {
        SceneObject* tpl = g.garageCarTemplates.front();
        g.playerCar =
            s.world().instantiate(*tpl, g.city.playerCarSpawn->position(), g.city.playerCarSpawn->rotation());
        g.playerCar->name = tpl->name;
        if (!g.playerCar->getComponent<PlayerOwnedCar>()) g.playerCar->addComponent<PlayerOwnedCar>();
        if (!g.playerCar->getComponent<CarCrashDetector>()) g.playerCar->addComponent<CarCrashDetector>();
    }

    // The player faces the waiting car, with the street ahead and the garage at the side; the camera
    // starts behind the player so the first frame already shows the street.
    if (g.playerCar) {
        Vec3 d = g.playerCar->position() - g.player->position();
        d.y = 0;
        if (d.sqrLength() > 1e-4f) g.player->setRotation(Quat::lookRotation(d.normalized()));
    }
    g.camera->setPosition(g.player->position() - g.player->forward() * 5.0f + Vec3{0, 2.2f, 0});
    g.camera->lookAt(g.player->position() + Vec3{0, 1.5f, 0});

    // Traffic: the spawner with the drivers' F3 overlay, and a few cars already under way.
    CarSpawner* spawner =
        addTraffic(s, g.trafficCarTemplates, g.city.waypointRoot, g.player, o.maxTrafficCars);
    g.carSpawner = &spawner->object();
    // New cars start at rest: one put just ahead of a car in motion makes it brake hard and queues
    // the cars behind, so a spawn point needs the road clear well beyond the default 5 m.
    spawner->spawnRadius = o.trafficSpawnRadius;
    spawner->initialCars = o.initialTrafficCars;

    // Controls that player control shows bounce in.
    s.createObject("PopupBounce")->addComponent<PopupBounceListener>();

    const char* view = o.cameraView ? o.cameraView : std::getenv("TAXI_CAMERA");
    if (view && *view) s.createObject("DeveloperView")->addComponent<DeveloperView>()->mode = view;

    return g;
}

}  // namespace taxi

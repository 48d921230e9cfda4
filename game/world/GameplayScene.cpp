// Assembly of the city scene: one install call per subsystem, in the order they build on each other.
#include "game/world/GameplayScene.h"

#include <cstdlib>
#include <string>

#include "engine/scene/Scene.h"
#include "game/daily/DailySetup.h"
#include "game/hud/GameplayHud.h"
#include "game/menus/PopupBounceListener.h"
#include "game/pedestrians/PedestrianSetup.h"
#include "game/player/CameraSetup.h"
#include "game/player/CarDrivingSetup.h"
#include "game/player/PlayerSetup.h"
#include "game/police/PoliceSetup.h"
#include "game/taxi/TaxiSetup.h"
#include "game/traffic/TrafficSetup.h"
#include "game/world/GameScenes.h"
#include "game/world/Services.h"
#include "game/world/Templates.h"
#include "game/world/city/CitySetup.h"
#include "game/world/city/PoliceStreets.h"

namespace taxi {

namespace {
CityPedestrians pedestrianKind(CityPedestrians fallback) {
    const char* name = std::getenv("TAXI_PEDESTRIANS");
    const std::string k = name ? name : "";
    if (k == "walkers") return CityPedestrians::Walkers;
    if (k == "reactive") return CityPedestrians::Reactive;
    if (k == "both") return CityPedestrians::Both;
    if (k == "none") return CityPedestrians::None;
    return fallback;
}
}  // namespace

InstallContext GameplayScene::build(eng::Scene& s, const Options& o) {
    ensurePersistentServices(s);
    InstallContext ctx(s);
    ctx.debugViews = o.debugViews;
    CityBuilder::Options city;
    city.bakeNavigation = o.bakeNavigation;
    const CityLayout layout = CityLayout::Generate(o.seed ? o.seed : citySeed());
    addCity(ctx, layout, city);
    addTemplates(ctx);
    addCarDriving(ctx);
    addMainCamera(ctx, CityBuilder::skyColor());
    addGameplayHud(ctx);
    addDailyNotice(ctx);
    addPlayer(ctx);
    addCameraRig(ctx);
    addPlayerCar(ctx);
    addTraffic(ctx, o.traffic);
    addPedestrians(ctx, pedestrianKind(o.pedestrians));
    addPolice(ctx, offLoopStreetPoints(layout));
    addPassengers(ctx);

    // Controls that player control shows bounce in.
    s.createObject("PopupBounce")->addComponent<PopupBounceListener>();

    addDeveloperView(ctx, o.cameraView);
    return ctx;
}

}  // namespace taxi

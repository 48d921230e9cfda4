// Assembly of the city scene: one install call per subsystem, in the order they build on each other.
#include "game/world/GameplayScene.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/audio/AudioSetup.h"
#include "game/autopilot/AutopilotSetup.h"
#include "game/daily/DailySetup.h"
#include "game/hud/GameplayHud.h"
#include "game/hud/HudReadouts.h"
#include "game/menus/PauseSetup.h"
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
#include "game/world/city/CityMinimap.h"
#include "game/world/city/CitySetup.h"
#include "game/world/city/CityStreetMap.h"
#include "game/world/city/PoliceStreets.h"
#include "game/world/city/WalkerBarrierSetup.h"

namespace taxi {

namespace {
// Builds the city scene, either in one call or as a list of steps that a loader runs over several
// frames. Both ways fill one InstallContext in the same order: services, layout, city, templates
// and car driving, then the player's installs, then traffic, people and the rest, so a later
// install finds what the earlier ones made. In the stepped build the navigation bake starts after
// the last city piece, and a later step waits for it before the player and the traffic are
// installed. Environment variables can override the pedestrian kind and switch the pause to the
// box.
CityPedestrians pedestrianKind(CityPedestrians fallback) {
    const char* name = std::getenv("TAXI_PEDESTRIANS");
    const std::string k = name ? name : "";
    if (k == "walkers") return CityPedestrians::Walkers;
    if (k == "reactive") return CityPedestrians::Reactive;
    if (k == "both") return CityPedestrians::Both;
    if (k == "none") return CityPedestrians::None;
    // An unset variable has become an empty string and ends here, as does an unknown word or one
    // in another case, such as "Walkers".
    return fallback;
}

// On a worker this only starts the bake, and the step that calls finishBake reports the outcome.
// Otherwise the bake runs here; a failure is logged and the build goes on without stopping.
void startNavigationBake(eng::Scene& s, bool onWorker) {
    auto& nav = s.world().system<eng::NavMesh>();
    if (onWorker) {
        nav.beginBake();
        return;
    }
    if (!nav.bake()) eng::log::error("CityBuilder: the navigation mesh did not bake");
}

// The player, the cameras and the in-game interface.
void installPlay(InstallContext& ctx) {
    addMainCamera(ctx, CityBuilder::skyColor());
    addGameplayHud(ctx);
    addDailyNotice(ctx);
    addPlayer(ctx);
    addCameraRig(ctx);
    addSelectedCar(ctx);
    placePlayerAtStart(ctx);
}

void installLife(InstallContext& ctx, const CityLayout& layout, const GameplayScene::Options& o) {
    addMinimap(ctx, cityMinimapPicture(layout));
    addSpeedometer(ctx);
    addSaveFailureNotice(ctx);
    if (!ctx.debugViews.empty()) addFrameCounter(ctx);
    addTraffic(ctx, o.traffic);
    // Resolved once, so that the barriers and the pedestrians below are set up for the same kind.
    const CityPedestrians pedestrians = pedestrianKind(o.pedestrians);
    if (pedestrians == CityPedestrians::Walkers || pedestrians == CityPedestrians::Both)
        addWalkerBarriers(ctx, layout);
    addPedestrians(ctx, pedestrians);
    addPolice(ctx, offLoopStreetPoints(layout));
    addPassengers(ctx);
    keepWantedClearOfRidePanel(ctx);
    addAudio(ctx);
    // The variable can only switch the box on: another value leaves the option's choice as it is.
    const char* pause = std::getenv("TAXI_PAUSE");
    if (o.pauseBox || (pause && std::string(pause) == "box"))
        addPauseMenuBox(ctx);
    else
        addPause(ctx);

    // Controls that player control shows bounce in.
    ctx.scene.createObject("PopupBounce")->addComponent<PopupBounceListener>();

    addDeveloperView(ctx, o.cameraView);

    // A mode name that ModeFromName rejects means no autopilot at all, even when the option asks
    // for one.
    Autopilot::Mode mode = Autopilot::Mode::Taxi;
    if (o.autopilot && Autopilot::ModeFromName(o.autopilotMode, mode))
        addAutopilot(ctx, cityStreetMap(layout), mode);
}

}  // namespace

InstallContext GameplayScene::build(eng::Scene& s, const Options& o) {
    ensurePersistentServices(s);
    InstallContext ctx(s);
    ctx.debugViews = o.debugViews;
    CityBuilder::Options city;
    city.bakeNavigation = o.bakeNavigation;
    // Seed 0 stands for "use citySeed()", so a layout for the number 0 itself cannot be asked for
    // here.
    const CityLayout layout = CityLayout::Generate(o.seed ? o.seed : citySeed());
    addCity(ctx, layout, city);
    addTemplates(ctx);
    addCarDriving(ctx);
    installPlay(ctx);
    installLife(ctx, layout, o);
    return ctx;
}

// The steps must run in list order, because the first one fills the context and the layout that
// later ones dereference unchecked. A step returns true when it is finished; the wait for the bake
// returns false to be called again.
std::vector<eng::SceneStep> GameplayScene::steps(const Options& o) {
    // The context needs the scene, which exists from the first step on.
    auto ctx = std::make_shared<std::unique_ptr<InstallContext>>();
    // The lambdas run after this function has returned, so they share their state through these
    // holders, captured by value. The holders are still empty at capture; the steps fill them.
    auto city = std::make_shared<CityObjects>();
    auto cityPieces = std::make_shared<std::vector<std::function<void()>>>();
    auto layout = std::make_shared<std::shared_ptr<const CityLayout>>();
    std::vector<eng::SceneStep> out;
    // The layout first (its generation is a frame's work of its own), then the city in its
    // pieces, one a step.
    out.push_back([o, ctx, layout](eng::Scene& s) {
        ensurePersistentServices(s);
        *ctx = std::make_unique<InstallContext>(s);
        (*ctx)->debugViews = o.debugViews;
        *layout = std::make_shared<const CityLayout>(CityLayout::Generate(o.seed ? o.seed : citySeed()));
        return true;
    });
    // The list is made before the city's pieces exist, so its length comes from the constant
    // kBuildSteps. Step 0 creates the pieces and also runs the first; pieces beyond kBuildSteps
    // would not run.
    for (size_t i = 0; i < CityBuilder::kBuildSteps; ++i) {
        out.push_back([o, ctx, city, cityPieces, layout, i](eng::Scene& s) {
            if (i == 0) {
                CityBuilder::Options co;
                // The pieces must leave the bake out, because the last city step starts it itself.
                co.bakeNavigation = false;
                *cityPieces = CityBuilder::buildSteps(s, *layout, co, city);
            }
            if (i < cityPieces->size()) (*cityPieces)[i]();
            // Only the last step goes past this line: with 5 steps, i = 4 gives 5 < 5, which is
            // false.
            if (i + 1 < CityBuilder::kBuildSteps) return true;
            putCityInContext(**ctx, *city);
            // On a worker only when frames go on meanwhile (a background load).
            if (o.bakeNavigation) startNavigationBake(s, s.world().sceneBuildPending());
            return true;
        });
    }
    // The templates while the mesh bakes.
    out.push_back([ctx](eng::Scene&) {
        addTemplates(**ctx);
        addCarDriving(**ctx);
        return true;
    });
    out.push_back([o](eng::Scene& s) {
        if (!o.bakeNavigation) return true;
        bool baked = false;
        // Not finished yet: returning false keeps the player and the traffic, which come after
        // this step, from being installed before the mesh.
        if (!s.world().system<eng::NavMesh>().finishBake(&baked)) return false;
        if (!baked) eng::log::error("CityBuilder: the navigation mesh did not bake");
        return true;
    });
    out.push_back([ctx](eng::Scene&) {
        installPlay(**ctx);
        return true;
    });
    out.push_back([ctx, layout, o](eng::Scene&) {
        installLife(**ctx, **layout, o);
        return true;
    });
    return out;
}

}  // namespace taxi

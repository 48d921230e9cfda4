// The traffic of a scene: drivers, spawner and overlay.
#include "game/traffic/TrafficSetup.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/common/InstallContext.h"
#include "game/player/DriverWheelLinks.h"
#include "game/traffic/CarAI.h"
#include "game/traffic/CarSpawner.h"
#include "game/traffic/TrafficDebugOverlay.h"

namespace taxi {

using eng::SceneObject;

namespace {

// Prepares the traffic objects before the scene's first frame; nothing is spawned here. The
// context version of addTraffic gives each template body a CarAI through addDriver, so the driver
// is on the template before the spawner clones it, and then calls the plain version to create the
// spawner and overlay. Wheel links are copied from the body's CarController, so that component
// must already be there.
void addDriver(SceneObject& car, const std::vector<SceneObject*>& drivers) {
    auto* ai = car.addComponent<CarAI>();
    if (auto* cc = car.getComponent<CarController>()) takeWheelLinks(*cc, *ai);
    for (SceneObject* d : drivers) ai->ped.push_back(d);
}

}  // namespace

// Null templates are dropped. A null waypointRoot is accepted, but the spawner then logs a warning
// and places no cars.
CarSpawner* addTraffic(eng::Scene& scene, const std::vector<eng::SceneObject*>& carTemplates,
                       eng::SceneObject* waypointRoot, eng::SceneObject* player, int maxCars) {
    eng::SceneObject* o = scene.createObject("CarSpawner");
    auto* spawner = o->addComponent<CarSpawner>();
    for (eng::SceneObject* t : carTemplates)
        if (t) spawner->carTemplates.emplace_back(t);
    spawner->waypointsParent = waypointRoot;
    spawner->player = player;
    spawner->maxCars = maxCars;
    o->addComponent<TrafficDebugOverlay>();
    return spawner;
}

CarSpawner* addTraffic(InstallContext& ctx, const TrafficOptions& options) {
    std::vector<SceneObject*> templates;
    for (const CarTemplate& t : ctx.trafficCars)
        if (t.body) {
            addDriver(*t.body, ctx.drivers);
            templates.push_back(t.body);
        }
    CarSpawner* spawner = addTraffic(ctx.scene, templates, ctx.waypointRoot, ctx.player, options.maxCars);
    // These are set after the spawner exists but before its first frame, when PlaceInitialCars
    // reads them.
    spawner->spawnRadius = options.spawnRadius;
    spawner->initialCars = options.initialCars;
    // Setting the flag is enough, since the overlay's onFirstFrame passes it to setVisible once
    // its canvas is built.
    if (ctx.debugView("traffic"))
        if (auto* overlay = spawner->object().getComponent<TrafficDebugOverlay>()) overlay->visible = true;
    return spawner;
}

}  // namespace taxi

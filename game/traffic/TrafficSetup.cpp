// The traffic of a scene: spawner and overlay.
#include "game/traffic/TrafficSetup.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/traffic/CarSpawner.h"
#include "game/traffic/TrafficDebugOverlay.h"

namespace taxi {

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

}  // namespace taxi

// The police of a scene.
#include "game/police/PoliceSetup.h"

#include <string>
#include <utility>

#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/GameLayers.h"
#include "game/common/InstallContext.h"
#include "game/hud/MinimapMarker.h"
#include "game/player/DriverWheelLinks.h"
#include "game/police/GarageDoorController.h"
#include "game/police/GarageSafeZone.h"
#include "game/police/PoliceCarAI.h"
#include "game/police/PoliceDebugOverlay.h"
#include "game/police/PoliceSirenLight.h"
#include "game/police/WantedPanel.h"
#include "game/police/WantedSystem.h"

namespace taxi {

void fitPoliceTemplate(eng::SceneObject& car, eng::SceneObject* waypointRoot) {
    PoliceCarAI* ai = car.getComponent<PoliceCarAI>();
    if (!ai) {
        ai = car.addComponent<PoliceCarAI>();
        if (auto* cc = car.getComponent<CarController>()) takeWheelLinks(*cc, *ai);
        ai->path = waypointRoot;
        // The city's streets keep furniture and facades clear of a band about 4 m either side of
        // a lane; shorter rays keep the police sensors inside it (at 24 m the 42-degree rays
        // reach 5.6 m sideways and the cars swerve into the pavement). A car that stands faces
        // a wall far more often than traffic here, so it starts backing out sooner.
        ai->detectionDistance = 14.0f;
        ai->stuckDetectionTime = 1.5f;
        // Links between waypoints are cut by buildings, not by people or other police cars.
        ai->graphSettings.graphBlockMask =
            eng::kAllLayers & ~eng::layerBit(GameLayers::Player) & ~eng::layerBit(GameLayers::Police) &
            ~eng::layerBit(GameLayers::Npc) & ~eng::layerBit(eng::Layers::IgnoreRaycast);
        // What no default query sees (the walkers' barriers along the loop) neither blocks the
        // police's sensors nor hides the player from them. Nor do the sensors stop for another
        // police car: two that meet nose to nose in a chase would each brake for the other and
        // stand until a recovery backed one away; they shoulder past instead.
        ai->obstacleMask =
            eng::kAllLayers & ~eng::layerBit(eng::Layers::IgnoreRaycast) & ~eng::layerBit(GameLayers::Police);
        ai->sightBlockMask = eng::kAllLayers & ~eng::layerBit(eng::Layers::IgnoreRaycast);
    }
    if (!car.getComponent<MinimapMarker>()) {
        auto* marker = car.addComponent<MinimapMarker>();
        marker->kind = Minimap::Kind::Police;
        marker->color = {1.0f, 0.15f, 0.15f, 1};
    }
    eng::SceneObject* bar = car.findDeep("LightBar");
    if (!bar || bar->getComponent<PoliceSirenLight>()) return;
    auto* siren = bar->addComponent<PoliceSirenLight>();
    siren->policeAI = ai;
    siren->barTransform = bar;
    if (eng::SceneObject* o = bar->find("BlueLight"))
        siren->blueLightRenderer = o->getComponent<eng::MeshRenderer>();
    if (eng::SceneObject* o = bar->find("RedLight"))
        siren->redLightRenderer = o->getComponent<eng::MeshRenderer>();
    if (eng::SceneObject* o = bar->find("BlueLamp")) siren->blueLight = o->getComponent<eng::Light>();
    if (eng::SceneObject* o = bar->find("RedLamp")) siren->redLight = o->getComponent<eng::Light>();
}

eng::SceneObject* buildPoliceWaypoints(eng::Scene& scene, const PoliceSceneLinks& links) {
    if (links.extraStreetPoints.empty() || !links.waypointRoot) return nullptr;
    eng::SceneObject* root = scene.createObject("PoliceWaypoints");
    int n = 0;
    auto add = [&](const eng::Vec3& p, const eng::Quat& q) {
        eng::SceneObject* o = scene.createObject("PoliceWayPoint (" + std::to_string(n++) + ")", root);
        o->setPositionAndRotation(p, q);
    };
    for (eng::SceneObject* wp : links.waypointRoot->children()) add(wp->position(), wp->rotation());
    for (const eng::Vec3& p : links.extraStreetPoints) add(p, eng::Quat::identity());
    return root;
}

WantedSystem* addPolice(eng::Scene& scene, const PoliceSceneLinks& links) {
    if (links.policeTemplate) {
        eng::SceneObject* own = buildPoliceWaypoints(scene, links);
        fitPoliceTemplate(*links.policeTemplate, own ? own : links.waypointRoot);
        // Consecutive points of the own network may lie streets apart: only links by sight.
        if (own)
            links.policeTemplate->getComponent<PoliceCarAI>()->graphSettings.connectSequentialNodes = false;
    }

    eng::SceneObject* o = scene.createObject("WantedSystem");
    auto* ws = o->addComponent<WantedSystem>();
    ws->policeTemplate = links.policeTemplate;
    ws->player = links.player;
    ws->policeStationSpawn = links.policeStationSpawn;
    if (links.waypointRoot)
        for (eng::SceneObject* wp : links.waypointRoot->children()) ws->policeSpawnPoints.emplace_back(wp);
    ws->maxSpawnPointDistance = kPoliceSpawnReach;
    ws->faceSpawnPointsTowardPlayer = true;

    WantedPanelObjects panel = WantedPanel::build(scene);
    ws->wantedUI = panel.wantedUI;
    for (eng::Image* star : panel.stars) ws->starImages.emplace_back(star);
    ws->escapeTimerText = panel.escapeTimerText;
    ws->blackScreenImage = panel.blackScreen;
    ws->debugText = panel.debugText;
    o->addComponent<PoliceDebugOverlay>()->statusText = panel.debugText;

    if (eng::SceneObject* zone = links.garageSafeZone)
        if (!zone->getComponent<GarageSafeZone>()) zone->addComponent<GarageSafeZone>();
    if (eng::SceneObject* door = links.garageDoor) {
        // The controller stands where the closed door is, so the range is measured from the door.
        eng::SceneObject* c = scene.createObject("GarageDoorController", door->parent());
        c->setPositionAndRotation(door->position(), door->rotation());
        auto* ctl = c->addComponent<GarageDoorController>();
        ctl->door = door;
    }
    return ws;
}

WantedSystem* addPolice(InstallContext& ctx, std::vector<eng::Vec3> extraStreetPoints) {
    PoliceSceneLinks links;
    links.policeTemplate = ctx.policeCar.body;
    links.waypointRoot = ctx.waypointRoot;
    links.player = ctx.player;
    links.policeStationSpawn = ctx.policeStationSpawn;
    links.garageSafeZone = ctx.garageSafeZone;
    links.garageDoor = ctx.garageDoor;
    links.extraStreetPoints = std::move(extraStreetPoints);
    WantedSystem* ws = addPolice(ctx.scene, links);
    if (ctx.debugView("police"))
        if (auto* overlay = ws->object().getComponent<PoliceDebugOverlay>()) overlay->visible = true;
    return ws;
}

}  // namespace taxi

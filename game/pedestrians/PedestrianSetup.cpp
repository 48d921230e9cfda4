// The pedestrians of a scene: behaviours on the templates and the spawners.
#include "game/pedestrians/PedestrianSetup.h"

#include <cstdlib>

#include "engine/anim/Animator.h"
#include "engine/nav/NavAgent.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/common/InstallContext.h"
#include "game/pedestrians/CityWalker.h"
#include "game/pedestrians/CityWalkerSpawner.h"
#include "game/pedestrians/PedestrianCloseUp.h"
#include "game/pedestrians/PedestrianSpawner.h"
#include "game/pedestrians/Pedestrians.h"

namespace taxi {

// Prepares figures for their roles and creates the spawners that copy them. Each template gets its
// behaviour before it is listed, because a spawner destroys a copy that lacks it. Traffic drivers
// get the reactive behaviour too, but asleep, and belong to no spawner. When both kinds are
// wanted, the reactive spawner has to come first.
PedestrianSpawner* addPedestrians(eng::Scene& scene, const std::vector<eng::SceneObject*>& templates,
                                  eng::SceneObject* player, eng::SceneObject* bloodSplash,
                                  int maxPedestrians) {
    eng::SceneObject* o = scene.createObject("PedestrianSpawner");
    auto* spawner = o->addComponent<PedestrianSpawner>();
    for (eng::SceneObject* t : templates) {
        if (!t) continue;
        Pedestrians* p = t->getComponent<Pedestrians>();
        // A behaviour already on the template is kept, but its animator, ragdoll and blood effect
        // are overwritten below.
        if (!p) p = t->addComponent<Pedestrians>();
        p->animator = t->getComponentInChildren<eng::Animator>(true);
        p->ragdoll = t;
        // May be null; a car hit then shows no effect.
        p->bloodSplash = bloodSplash;
        spawner->pedestrianTemplates.emplace_back(t);
    }
    spawner->player = player;
    spawner->maxPedestrians = maxPedestrians;
    return spawner;
}

// Null templates are skipped, and a CityWalker already present keeps its settings. The limit goes
// through SetMaxWalkers, which turns a negative number into 0.
CityWalkerSpawner* addCityWalkers(eng::Scene& scene, const std::vector<eng::SceneObject*>& templates,
                                  eng::SceneObject* player, int maxWalkers) {
    eng::SceneObject* o = scene.createObject("CityWalkerSpawner");
    auto* spawner = o->addComponent<CityWalkerSpawner>();
    for (eng::SceneObject* t : templates) {
        if (!t) continue;
        if (!t->getComponent<CityWalker>()) t->addComponent<CityWalker>();
        spawner->walkerTemplates.emplace_back(t);
    }
    spawner->player = player;
    spawner->SetMaxWalkers(maxWalkers);
    return spawner;
}

namespace {

// A traffic car's driver becomes a reactive pedestrian once the player throws it out: its
// behaviour and agent wait switched off while it sits in the car.
void equipDrivers(const std::vector<eng::SceneObject*>& drivers) {
    for (eng::SceneObject* d : drivers) {
        // Also makes a driver listed twice get only one agent and one behaviour.
        if (!d || d->getComponent<Pedestrians>()) continue;
        auto* agent = d->addComponent<eng::NavAgent>();
        // Pedestrians::onFirstFrame takes this as the normal walking speed, to which a boost later
        // returns.
        agent->speed = 1.4f;
        agent->radius = 0.35f;
        agent->height = 1.8f;
        agent->stoppingDistance = 0.3f;
        // Pedestrians::onFirstFrame switches the agent on again itself.
        agent->setEnabled(false);
        auto* p = d->addComponent<Pedestrians>();
        p->animator = d->getComponentInChildren<eng::Animator>(true);
        p->ragdoll = d;
        p->setEnabled(false);
    }
}

}  // namespace

// Drivers are equipped whatever the kind, None included; a spawner that was not asked for stays
// null in the result.
PedestrianObjects addPedestrians(InstallContext& ctx, CityPedestrians kind) {
    PedestrianObjects out;
    equipDrivers(ctx.drivers);
    // Unset and empty both mean no close-up.
    if (const char* view = std::getenv("TAXI_PEDESTRIAN_VIEW"); view && *view) {
        auto* closeUp = ctx.scene.createObject("PedestrianCloseUp")->addComponent<PedestrianCloseUp>();
        closeUp->mode = view;
        closeUp->player = ctx.player;
    }
    // Before the walkers, whose spawner looks for the reactive one through Instance and does
    // nothing about it if it finds none.
    if (kind == CityPedestrians::Reactive || kind == CityPedestrians::Both)
        out.reactive = addPedestrians(ctx.scene, ctx.pedestrians, ctx.player);
    if (kind == CityPedestrians::Walkers || kind == CityPedestrians::Both)
        out.walkers = addCityWalkers(ctx.scene, ctx.walkers, ctx.player);
    return out;
}

}  // namespace taxi

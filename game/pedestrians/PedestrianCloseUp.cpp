// Developer close-up of a walker or a falling pedestrian.
#include "game/pedestrians/PedestrianCloseUp.h"

#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/pedestrians/CityWalker.h"
#include "game/pedestrians/Pedestrians.h"

namespace taxi {

using eng::SceneObject;
using eng::Vec3;

// Once a frame has run, the main camera is set behind one figure and turned towards it. The figure
// is held in subject_, and a new one is sought here only during the first two seconds or when the
// held one is gone. Any mode other than "ragdoll" looks at moving walkers.
SceneObject* PedestrianCloseUp::nearestFigure() const {
    const SceneObject* p = player.get();
    if (!p) return nullptr;
    SceneObject* best = nullptr;
    float bestD = 1e30f;
    auto consider = [&](SceneObject& o) {
        const float d = Vec3::distance(o.position(), p->position());
        if (d < bestD) bestD = d, best = &o;
    };
    if (mode == "ragdoll") {
        // Not a traffic driver, whose behaviour sleeps while it sits in its car.
        for (Pedestrians* ped : world().findObjectsOfType<Pedestrians>())
            if (!ped->dead && ped->isActiveAndEnabled() && !ped->object().isTemplate())
                consider(ped->object());
    } else {
        for (CityWalker* w : world().findObjectsOfType<CityWalker>())
            if (w->isMoving() && !w->object().isTemplate()) consider(w->object());
    }
    return best;
}

void PedestrianCloseUp::onAfterFrame() {
    SceneObject* cam = world().find("Main Camera");
    if (!cam) return;
    // Keep the same figure once chosen (the one struck down above all).
    SceneObject* f = subject_.get();
    if (!f || (!struck_ && time().time < 2.0f)) f = nearestFigure();
    if (!f) return;
    subject_ = f;
    // struck_ allows a single blow and, once set, stops the search from moving to a nearer figure.
    if (mode == "ragdoll" && !struck_ && time().time >= 2.0f) {
        if (auto* ped = f->getComponent<Pedestrians>()) ped->TakeDamage(10);
        struck_ = true;
    }
    const Vec3 at = f->position();
    Vec3 back = f->forward();
    back.y = 0.0f;
    // Despite its name, back points the way the figure faces; a vertical facing falls back to +z.
    back = back.sqrLength() > 1e-6f ? back.normalized() : Vec3{0, 0, 1};
    const Vec3 side{back.z, 0.0f, -back.x};
    // For a figure facing +z the camera stands at (2, 2.4, -4.5) from it and looks at (0, 0.8,
    // 1.5).
    cam->setPosition(at - back * 4.5f + side * 2.0f + Vec3{0, 2.4f, 0});
    cam->lookAt(at + back * 1.5f + Vec3{0, 0.8f, 0});
}

}  // namespace taxi

// Developer camera views.
#include "game/player/DeveloperView.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/player/EnterCar.h"

namespace taxi {

void DeveloperView::onFirstFrame() {
    if (mode == "car") {
        eng::SceneObject* player = world().findWithTag("Player");
        EnterCar* enter = player ? player->getComponent<EnterCar>() : nullptr;
        if (!enter) {
            eng::log::warning("DeveloperView: no player to seat in a car");
            return;
        }
        // Step up to the nearest car's door, then get in.
        eng::SceneObject* best = nullptr;
        // Larger than the distance to any car in a city, so the first car found becomes the first
        // candidate.
        float bestD = 1e30f;
        for (eng::SceneObject* car : world().findAllWithTag("Car")) {
            float d = eng::Vec3::distance(car->position(), player->position());
            if (d < bestD) bestD = d, best = car;
        }
        // EnterCar measures its reach from the player's position, so the move to the door is what
        // brings a distant car into range. Without a car or a direct child "EnterPosition" the
        // player stays put, and entry works only if a vehicle is already near.
        if (best)
            if (eng::SceneObject* door = best->find("EnterPosition")) player->setPosition(door->position());
        enter->TryEnterNearestCar();
    } else if (mode != "foot" && mode != "top") {
        eng::log::warning("DeveloperView: unknown view '" + mode + "' (foot, car or top)");
    }
}

void DeveloperView::onAfterFrame() {
    if (mode != "top") return;
    eng::SceneObject* cam = world().find("Main Camera");
    eng::SceneObject* player = world().findWithTag("Player");
    if (!cam || !player) return;
    eng::Vec3 target = player->position();
    // Steep enough that the horizon (and the sky above it) stays out of the picture.
    cam->setPosition(target + eng::Vec3{-45.0f, 120.0f, -50.0f});
    // From the camera this point lies 55 and 65 units across, about 85 together, and 120 down, so
    // the view tilts roughly 55 degrees below the horizontal.
    cam->lookAt(target + eng::Vec3{10.0f, 0.0f, 15.0f});
    ++frames_;
}

}  // namespace taxi

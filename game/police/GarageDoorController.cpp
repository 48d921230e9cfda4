// The sliding garage door.
#include "game/police/GarageDoorController.h"

#include "engine/core/MathUtil.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace taxi {

void GarageDoorController::onFirstFrame() {
    if (eng::SceneObject* d = door.get()) {
        closedPosition = d->localPosition();
        openPosition = closedPosition + eng::Vec3{0, openHeight, 0};
    }
}

void GarageDoorController::onFrame() {
    eng::SceneObject* d = door.get();
    // Looked up again only when the one found is gone: a tag search walks the whole scene.
    eng::SceneObject* p = _player.get();
    if (!p || p->pendingDestroy() || !p->activeInHierarchy() || !p->compareTag(playerTag))
        _player = p = world().findWithTag(playerTag);
    if (!d || !p) return;
    isOpen = eng::Vec3::distance(object().position(), p->position()) <= detectionRange;
    d->setLocalPosition(eng::Vec3::lerp(d->localPosition(), isOpen ? openPosition : closedPosition,
                                        eng::clamp01(time().deltaTime * openSpeed)));
}

}  // namespace taxi

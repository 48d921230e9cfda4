// The key hint that follows the pointer capture.
#include "game/menus/PointerCaptureHint.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace taxi {

void PointerCaptureHint::onFrame() {
    eng::SceneObject* h = hint.get();
    if (!h) return;
    auto* in = world().findSystem<eng::Input>();
    const bool captured = in && in->pointerCaptured();
    if (h->activeSelf() != captured) h->setActive(captured);
}

}  // namespace taxi

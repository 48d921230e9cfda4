// Part switches of a figure.
#include "game/taxi/FigureVisibility.h"

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace taxi {

// Switches the enabled flag of components on an object and its descendants. Active states of the
// children are left alone, so a canvas under an inactive child is enabled here yet stays unseen.
void setRenderersAndCanvasesEnabled(eng::SceneObject& root, bool on) {
    for (auto* r : root.getComponentsInChildren<eng::MeshRenderer>(true)) r->setEnabled(on);
    for (auto* c : root.getComponentsInChildren<eng::Canvas>(true)) c->setEnabled(on);
}

void setCollidersEnabled(eng::SceneObject& root, bool on) {
    for (auto* c : root.getComponentsInChildren<eng::Collider>(true)) c->setEnabled(on);
}

}  // namespace taxi

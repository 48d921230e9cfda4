// Hiding and showing a figure's parts while it rides in a car: every renderer, canvas and collider
// below an object, inactive ones included. The object itself stays active, so its routines run on.
#pragma once

namespace eng {
class SceneObject;
}

namespace taxi {

void setRenderersAndCanvasesEnabled(eng::SceneObject& root, bool on);
void setCollidersEnabled(eng::SceneObject& root, bool on);

}  // namespace taxi

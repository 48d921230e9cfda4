// Shows an object only while the mouse is held by the game for looking around: the pause button
// cannot be clicked then, so it carries the key that pauses instead ("Esc").
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class PointerCaptureHint : public eng::Behaviour {
public:
    eng::Ref<eng::SceneObject> hint;

    void onFrame() override;
};

}  // namespace taxi

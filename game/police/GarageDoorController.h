// GarageDoorController: slides the garage door up while the player is within detectionRange of the
// controller and down again when the player leaves.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class GarageDoorController : public eng::Behaviour {
public:
    eng::Ref<eng::SceneObject> door;  // the moving part
    float openHeight = 5.0f;
    float openSpeed = 3.0f;
    float detectionRange = 15.0f;
    std::string playerTag = "Player";

    eng::Vec3 closedPosition, openPosition;

private:
    eng::Ref<eng::SceneObject> _player;
    bool isOpen = false;

    void onFirstFrame() override;
    void onFrame() override;
};

}  // namespace taxi

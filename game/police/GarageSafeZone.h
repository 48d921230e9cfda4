// GarageSafeZone: the trigger volume inside the player's garage. Driving or walking in (a collider
// tagged "Player" or "Car") clears the wanted level and counts an escape. Only the player and the
// car the player sits in count: a police car that follows the player in clears nothing.
#pragma once

#include "engine/scene/Behaviour.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class GarageSafeZone : public eng::Behaviour {
public:
    // Whether o is the player (or part of it) or the car the player is in.
    static bool IsPlayerOrPlayersCar(const eng::SceneObject& o, const eng::SceneObject* player);

    void onTriggerEnter(eng::Collider& other) override;
};

}  // namespace taxi

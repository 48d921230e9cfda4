// A developer's close look at the pedestrians (screenshots, reviews), chosen with the environment
// variable TAXI_PEDESTRIAN_VIEW: "walkers" holds the main camera over the shoulder of the walker
// nearest the player; "ragdoll" does the same for the reactive pedestrian nearest the player and,
// two seconds in, strikes it dead with a head hit so its fall can be watched.
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class PedestrianCloseUp : public eng::Behaviour {
public:
    std::string mode;  // "walkers" or "ragdoll"
    eng::Ref<eng::SceneObject> player;

    void onAfterFrame() override;

private:
    eng::SceneObject* nearestFigure() const;
    eng::Ref<eng::SceneObject> subject_;
    bool struck_ = false;
};

}  // namespace taxi

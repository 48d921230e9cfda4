// The taxi service on the minimap: the waiting passenger while one waits, the destination while a
// passenger rides. Only one of them shows at a time; each leaves the map as soon as it no longer
// applies (picked up, delivered, expired, the ride cancelled).
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class Minimap;
class PassengerSpawner;

class PassengerMapMarkers : public eng::Behaviour {
public:
    eng::Ref<PassengerSpawner> spawner;
    eng::Color passengerColor{0.2f, 0.9f, 0.3f, 1};
    eng::Color destinationColor{0.95f, 0.3f, 0.85f, 1};

    eng::SceneObject* shownPassenger() const { return passenger_.get(); }
    eng::SceneObject* shownDestination() const { return destination_.get(); }

    void onAfterFrame() override;
    void onDisable() override;

private:
    eng::Ref<eng::SceneObject> passenger_;
    eng::Ref<eng::SceneObject> destination_;
};

}  // namespace taxi

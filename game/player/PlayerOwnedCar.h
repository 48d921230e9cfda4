// Marker on the car spawned from the garage choice: tells the player's own car from a traffic car.
#pragma once

#include "engine/scene/Behaviour.h"

namespace taxi {

class PlayerOwnedCar : public eng::Behaviour {};

}  // namespace taxi

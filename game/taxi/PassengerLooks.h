// How a passenger's type shows on the figure: the jacket colour of the torso and the colour of the
// marker over the head, so a player tells a VIP from a suspicious customer at a glance.
#pragma once

#include "engine/core/Math.h"
#include "game/taxi/PassengerType.h"

namespace eng {
class SceneObject;
}

namespace taxi {

eng::Color passengerClothingColor(PassengerType type);
// The icon tint of the ride panel, also the marker colour over the head.
eng::Color passengerIconTint(PassengerType type);

// Tints the torso ("Body") and the waiting marker ("WaitingIcon") below a passenger clone.
void applyPassengerLook(eng::SceneObject& passengerRoot, PassengerType type);

}  // namespace taxi

// Finding a car's four wheels when the car was built without explicit wheel links.
#pragma once

#include "engine/physics/Wheel.h"
#include "engine/scene/SceneObject.h"

namespace taxi {

// Fills the empty slots with the wheels below the car, sorted by where they sit in the car's frame
// (front: local z >= 0; left: local x < 0). Returns whether all four slots are filled.
bool assignWheelsByPosition(eng::SceneObject& car, eng::Ref<eng::Wheel>& frontLeft,
                            eng::Ref<eng::Wheel>& frontRight, eng::Ref<eng::Wheel>& rearLeft,
                            eng::Ref<eng::Wheel>& rearRight);

}  // namespace taxi

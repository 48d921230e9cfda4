// A car's four wheels: finding them when the car was built without explicit wheel links, and
// keeping the wheel models on the physics wheels.
#pragma once

#include "engine/physics/Wheel.h"
#include "engine/scene/SceneObject.h"

namespace taxi {

// Fills the empty slots with the wheels below the car, sorted by where they sit in the car's frame
// (front: local z >= 0; left: local x < 0). Returns whether all four slots are filled.
bool assignWheelsByPosition(eng::SceneObject& car, eng::Ref<eng::Wheel>& frontLeft,
                            eng::Ref<eng::Wheel>& frontRight, eng::Ref<eng::Wheel>& rearLeft,
                            eng::Ref<eng::Wheel>& rearRight);

// Puts each wheel model on its physics wheel's pose (turned half round about its up axis where
// flipped). Slots in the order front left, front right, rear left, rear right; empty ones are skipped.
void syncWheelModels(const eng::Ref<eng::Wheel>* const (&wheels)[4],
                     const eng::Ref<eng::SceneObject>* const (&models)[4], const bool (&flips)[4]);

}  // namespace taxi

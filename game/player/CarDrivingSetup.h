// Puts the driving behaviours on car bodies: a CarController (switched off until the player drives
// the car) linked to the wheels "WheelFL".."WheelRR" and their models "WheelFL_Model"..., and the
// brake lights. Every drivable car carries both, the traffic's and the police's too.
//   addCarDriving(ctx);  // on every car template of the scene
#pragma once

#include "game/common/CarHandling.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class CarController;
struct InstallContext;

CarController* addCarDriving(eng::SceneObject& car, const CarHandling& handling);

// On the garage cars, the traffic cars and the police car of the context.
void addCarDriving(InstallContext& ctx);

}  // namespace taxi

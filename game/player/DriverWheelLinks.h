// A driver behaviour (traffic or police) taking the links of the car's own controller: the four
// physics wheels and their models, so the driver turns the same wheels the player would.
//   if (auto* cc = car.getComponent<CarController>()) takeWheelLinks(*cc, *ai);
#pragma once

#include "game/player/CarController.h"

namespace taxi {

template <class Driver>
void takeWheelLinks(const CarController& cc, Driver& d) {
    d.frontLeftWheel = cc.frontLeftWheel;
    d.frontRightWheel = cc.frontRightWheel;
    d.rearLeftWheel = cc.rearLeftWheel;
    d.rearRightWheel = cc.rearRightWheel;
    d.frontLeftWheelTransform = cc.frontLeftTransform;
    d.frontRightWheelTransform = cc.frontRightTransform;
    d.rearLeftWheelTransform = cc.rearLeftTransform;
    d.rearRightWheelTransform = cc.rearRightTransform;
}

}  // namespace taxi

// What player control needs of a traffic car's driver (CarAI derives from this): the seated driver
// figure to throw out on a theft and the brake torque on its wheels for the brake lights. Found by
// component type on the car; switching the driver off is setEnabled(false).
#pragma once

#include "engine/scene/Behaviour.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class TrafficDriverLink : public eng::Behaviour {
public:
    // The driver model seated in the car, or null.
    virtual eng::SceneObject* TrafficDriverFigure() const = 0;
    // Whether any wheel this driver controls has brake torque above threshold.
    virtual bool TrafficWheelsBraking(float threshold) const = 0;
};

}  // namespace taxi

// The speed read-out while the player drives: the car's speed in km/h in Persian digits, shown
// only in a car. Reads the player's car entry each frame.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Text;
}

namespace taxi {

class EnterCar;

class Speedometer : public eng::Behaviour {
public:
    eng::Ref<EnterCar> enterCar;       // the player's
    eng::Ref<eng::Text> value;         // the number
    eng::Ref<eng::SceneObject> panel;  // shown only while driving

    // The number shown for a speed in km/h: whole km/h, never negative.
    static int DisplayedKmh(float kmh);

    void onAfterFrame() override;

private:
    int shown_ = -1;
};

}  // namespace taxi

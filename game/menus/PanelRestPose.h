// Where a panel belongs while the animation kit moves it: its scale and anchored position, taken
// when the panel is at rest and kept while an open, close or bounce runs, so that a call that
// interrupts another one (a double tap) still ends exactly there.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace taxi {

class PanelRestPose : public eng::Behaviour {
public:
    eng::Vec3 scale = eng::Vec3::one();
    eng::Vec2 position;
    // An animation of the kit runs (or was cut short by another call): the pose above holds.
    bool moving = false;
};

}  // namespace taxi

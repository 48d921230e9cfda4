// Forces the global time scale to `speed` every frame (a developer's fast-forward).
#pragma once

#include "engine/scene/Behaviour.h"

namespace taxi {

class TimeSkip : public eng::Behaviour {
public:
    // Designer setting. 1 by default so that a component left untouched does not stop time.
    float speed = 1.0f;

    void onFrame() override;
};

}  // namespace taxi

// The forced time scale.
#include "game/progress/TimeSkip.h"

#include <cmath>

#include "engine/scene/World.h"

namespace taxi {

void TimeSkip::onFrame() {
    // A negative or NaN scale would run the clock backwards or poison it.
    float s = std::isfinite(speed) && speed > 0.0f ? speed : 0.0f;
    world().clock().timeScale = s;
}

}  // namespace taxi

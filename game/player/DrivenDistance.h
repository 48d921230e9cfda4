// Distance the player drives in one car: counted from frame-to-frame moves of the car, handed on
// in portions of FlushThreshold metres; jumps of 50 m or more (teleports) are not counted.
#pragma once

#include "engine/core/Math.h"

namespace taxi {

class DrivenDistance {
public:
    static constexpr float FlushThreshold = 10.0f;  // metres
    static constexpr float TeleportJump = 50.0f;    // a move this long is a teleport

    float sessionDistance = 0.0f;
    float unflushedDistance = 0.0f;

    // Starts tracking at pos with an empty session.
    void begin(const eng::Vec3& pos);
    // The car is now at pos. Returns the portion to report now (0 when nothing is due).
    float track(const eng::Vec3& pos);
    // Everything not reported yet (0 when nothing); clears it.
    float flush();

private:
    eng::Vec3 last_{};
};

}  // namespace taxi

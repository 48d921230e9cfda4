// Whether the car gets anywhere while the bot wants it to move: staying within `metres` of one
// spot for `seconds` of wanting to move counts as stalled. A queue that creeps on, a wait behind a
// turning car or a turn about all leave that spot in time; a jam that does not clear, a wedge
// against a kerb or a loop of back-offs on the spot do not. Time spent not wanting to move (a
// deliberate wait) does not count. Pure arithmetic on the ground plane.
//   ProgressWatch w; if (w.update(carPos, wantsToMove, dt)) freeTheCar();
#pragma once

#include "engine/core/Math.h"

namespace taxi {

class ProgressWatch {
public:
    float metres = 5.0f;
    float seconds = 10.0f;

    // One frame; true once stalled (and every frame after until the car leaves the spot or reset).
    bool update(const eng::Vec3& pos, bool wantsToMove, float dt);
    // Counts afresh from pos.
    void reset(const eng::Vec3& pos);
    float stalledSeconds() const { return timer_; }

private:
    eng::Vec3 anchor_{};
    bool anchored_ = false;
    float timer_ = 0.0f;
};

}  // namespace taxi

// The bot's watch on whether its car gets anywhere.
#include "game/autopilot/ProgressWatch.h"

#include "game/autopilot/Ground.h"

namespace taxi {

bool ProgressWatch::update(const eng::Vec3& pos, bool wantsToMove, float dt) {
    if (!anchored_ || !wantsToMove ||
        eng::Vec3::distance(autopilot::flat(pos), autopilot::flat(anchor_)) > metres) {
        reset(pos);
        return false;
    }
    timer_ += dt;
    return timer_ >= seconds;
}

void ProgressWatch::reset(const eng::Vec3& pos) {
    anchor_ = pos;
    anchored_ = true;
    timer_ = 0.0f;
}

}  // namespace taxi

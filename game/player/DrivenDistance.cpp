// Counting and portioning of the distance driven.
#include "game/player/DrivenDistance.h"

namespace taxi {

void DrivenDistance::begin(const eng::Vec3& pos) {
    sessionDistance = 0.0f;
    last_ = pos;
}

float DrivenDistance::track(const eng::Vec3& pos) {
    float d = eng::Vec3::distance(pos, last_);
    last_ = pos;
    if (!(d < TeleportJump)) return 0.0f;  // also refuses a non-finite jump
    sessionDistance += d;
    unflushedDistance += d;
    if (unflushedDistance >= FlushThreshold) return flush();
    return 0.0f;
}

float DrivenDistance::flush() {
    if (!(unflushedDistance > 0.0f)) return 0.0f;
    float d = unflushedDistance;
    unflushedDistance = 0.0f;
    return d;
}

}  // namespace taxi

// Stuck and rollover timing of the player's car.
#include "game/player/CarStuckDetector.h"

#include <cmath>

namespace taxi {

// Decides from per-frame samples when a car becomes stuck and when it is free again, reporting
// each change once. While the car is free, throttle without speed and tilt have separate timers,
// and either can trip the state; while it is stuck only the recovery timer runs. A timer returns
// to zero when its condition fails, so only unbroken time counts.
CarStuckDetector::Change CarStuckDetector::update(float dt, float throttle, float speedKmh, float upY) {
    if (!stuck_) {
        if (std::fabs(throttle) > 0.2f && speedKmh < stuckSpeedThreshold)
            stuckTimer_ += dt;
        else
            stuckTimer_ = 0.0f;
        if (upY < flipUpThreshold)
            flipTimer_ += dt;
        else
            flipTimer_ = 0.0f;
        if (stuckTimer_ >= stuckTimeRequired || flipTimer_ >= flipTimeRequired) {
            stuck_ = true;
            recoverTimer_ = 0.0f;
            return Change::BecameStuck;
        }
        return Change::None;
    }
    if (upY >= flipUpThreshold && speedKmh > unstuckSpeedThreshold)
        recoverTimer_ += dt;
    else
        recoverTimer_ = 0.0f;
    if (recoverTimer_ >= unstuckConfirmTime) {
        stuck_ = false;
        stuckTimer_ = 0.0f;
        flipTimer_ = 0.0f;
        return Change::BecameFree;
    }
    return Change::None;
}

void CarStuckDetector::reset() {
    stuck_ = false;
    stuckTimer_ = 0.0f;
    flipTimer_ = 0.0f;
    recoverTimer_ = 0.0f;
}

}  // namespace taxi

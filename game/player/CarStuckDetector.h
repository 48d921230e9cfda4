// The stuck and rollover detector of the player's car: timers fed once a frame with the throttle,
// the speed and how upright the car is. It only decides; the car does the teleport.
#pragma once

namespace taxi {

class CarStuckDetector {
public:
    float stuckSpeedThreshold = 3.0f;    // km/h below which throttle counts as stuck
    float stuckTimeRequired = 3.0f;      // s of stuck throttle
    float flipUpThreshold = 0.35f;       // up.y below this counts as tipped over
    float flipTimeRequired = 1.5f;       // s tipped over
    float unstuckSpeedThreshold = 8.0f;  // km/h above which an upright stuck car starts to count as free
    float unstuckConfirmTime = 0.4f;     // s of being free that clear the stuck state

    enum class Change { None, BecameStuck, BecameFree };

    // One frame: throttle is the effective throttle, speedKmh the car's speed, upY the vertical
    // component of its up direction.
    Change update(float frameTime, float throttle, float speedKmh, float upY);
    // After a teleport: timers back to 0 and not stuck.
    void reset();

    bool isStuck() const { return stuck_; }
    float stuckTimer() const { return stuckTimer_; }
    float flipTimer() const { return flipTimer_; }
    float recoverTimer() const { return recoverTimer_; }

private:
    bool stuck_ = false;
    float stuckTimer_ = 0.0f;
    float flipTimer_ = 0.0f;
    float recoverTimer_ = 0.0f;
};

}  // namespace taxi

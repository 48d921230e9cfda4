// Turning the car about in its street, as a driver does where the street is too narrow for one
// sweep: forward on full lock toward the far kerb, back on the other lock toward the near kerb,
// and forward again until the car faces the other way. Pure arithmetic on the car's place, heading
// and speed and the street's centre line and half width; the caller works the pedals and wheel.
//   TurnAbout t(streetPoint, streetDirection, 4.0f);
//   TurnAbout::Controls c = t.step(carPos, carForward, speed, dt);
#pragma once

#include "engine/core/Math.h"

namespace taxi {

class TurnAbout {
public:
    struct Controls {
        float steer = 0.0f;     // -1..1, right positive
        float throttle = 0.0f;  // -1..1
        bool brake = false;
        bool done = false;    // the car faces the other way
        bool failed = false;  // no progress: give up and drive on
    };

    TurnAbout() = default;
    // `point` on the street's centre line, `direction` the way the car faces now (unit, ground
    // plane), `halfWidth` from the centre line to a kerb.
    TurnAbout(const eng::Vec3& point, const eng::Vec3& direction, float halfWidth);

    Controls step(const eng::Vec3& pos, const eng::Vec3& forward, float speed, float dt);
    // What it is doing now, for the trace: "slowing", "forward", "stopping" or "back".
    const char* phase() const;

    float halfLength = 2.1f;  // metres from the car's centre to either bumper
    // A bumper stops this short of a kerb (the body clears the kerb: only the wheels meet it).
    float kerbRoom = 0.5f;
    float stopDeceleration = 8.0f;  // m/s^2 the car is counted on to stop with, for the kerb
    float creepSpeed = 4.0f;        // m/s either way
    float doneDegrees = 30.0f;      // off the new heading when the turn is over
    float maxSeconds = 25.0f;
    // Seconds without the heading coming any nearer round: the turn is given up (a car or a wall in
    // the way), and the caller plans on forward instead of backing and filling on the spot.
    float stallSeconds = 6.0f;
    float progressDegrees = 10.0f;  // nearer round by this much counts as progress

private:
    float lateral(const eng::Vec3& p) const;  // metres right of the centre line

    eng::Vec3 point_{}, direction_{0, 0, 1};
    float halfWidth_ = 4.0f;
    bool slowed_ = false;
    bool forwardPhase_ = true;
    bool switching_ = false;  // braking to a stop before the other direction
    float elapsed_ = 0.0f;
    float phaseTime_ = 0.0f;
    float bestOff_ = 360.0f;  // degrees: the nearest round the car has come
    float sinceProgress_ = 0.0f;
};

}  // namespace taxi

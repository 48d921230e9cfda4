// How the bot works the pedals and the wheel: pure functions of what it sees (speed, the aim point
// in the car's frame, the distance to the next turn, to the stop and to whatever stands ahead).
// Speeds in m/s, distances in metres, angles in degrees.
#pragma once

namespace taxi::autopilot {

struct SpeedPlan {
    float cruise = 34.0f;       // on a straight street
    float corner = 10.0f;       // through a junction turn
    float deceleration = 5.0f;  // what the bot plans to brake with
    float stopMargin = 1.0f;    // stops this short of the stop point
    float gap = 6.0f;           // metres kept to whatever stands ahead
    // Speed it rolls up to the stop point with: a passenger boards, and a ride ends, below 3 m/s,
    // so the car need not stand still first.
    float arriveSpeed = 2.0f;
    // Slowing for the stop the car brakes once this far above the plan instead of coasting: it
    // comes into reach slow enough and does not crawl the last metres.
    float stopSlack = 0.5f;
};

// The speed the bot wants now: the cruise speed, held down so it can still slow to the corner
// speed by the next turn, stop at the stop point and stay the gap behind an obstacle.
float targetSpeed(const SpeedPlan& plan, float toTurn, float toStop, float toObstacle);

struct Pedals {
    float throttle = 0.0f;  // the "Vertical" axis, -1..1
    bool brake = false;     // the brake key
};

// Whether the stop, not a turn or an obstacle, holds the target speed down.
bool stopHolds(const SpeedPlan& plan, float toTurn, float toStop, float toObstacle);

// Throttle toward the target speed, coasting up to `slack` above it and braking beyond that or to
// hold the car at a standstill.
Pedals pedals(float speed, float target, float slack = 1.5f);

// Metres ahead along the route of the point the bot steers for, at `speed` m/s.
float lookAhead(float speed);

// The "Horizontal" axis for an aim point at `angle` degrees right of the car's forward.
float steering(float angle);

// Signed angle (degrees, right positive) of the ground direction (x, z) seen from a car facing
// (fx, fz).
float signedAngle(float fx, float fz, float x, float z);

}  // namespace taxi::autopilot

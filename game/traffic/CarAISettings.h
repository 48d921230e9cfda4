// Designer settings of a traffic car driver, with their defaults. CarAI carries them as its own
// public fields; the pure driving rules read them from here so they can be tested without a scene.
// Speeds in km/h, distances in metres, angles in degrees, torques in the wheel's N*m.
#pragma once

namespace taxi {

struct CarAISettings {
    float maxSteerAngle = 30.0f;          // largest front-wheel steer angle
    float acceleration = 1000.0f;         // full motor torque for each rear wheel
    float maxSpeed = 50.0f;               // cruising speed and top of every speed limit
    float brakeForce = 3000.0f;           // full brake torque for each wheel
    float waypointDistance = 5.0f;        // a waypoint closer than this counts as reached
    float detectionDistance = 20.0f;      // base length of the obstacle rays
    float safeFollowDistance = 10.0f;     // an obstacle nearer than this makes the car follow
    float emergencyBrakeDistance = 4.0f;  // full brake below this; 1.5x is the player-avoid radius
    float rayHeight = 0.5f;               // ray origins above the car's origin
    float cornerAngleThreshold = 20.0f;   // corner angle from which the car slows down
    float cornerBrakeDistance = 25.0f;    // reach of corner braking, to the sharpest corner ahead
    int lookAheadNodes = 5;               // waypoints examined ahead
    float minimumCornerSpeed = 8.0f;      // speed limit at the sharpest corners
    float nodePassedAngle = 100.0f;       // a near waypoint this far off the nose counts as passed
    float steerAheadDistance = 8.0f;      // base distance of the steering target ahead
};

}  // namespace taxi

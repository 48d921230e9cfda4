// Designer settings of a police car driver, with their defaults. PoliceCarAI carries them as its
// own public fields; the pure chase rules read them from here so they can be tested without a
// scene. Speeds in km/h, distances in metres, angles in degrees, torques in the wheel's N*m.
#pragma once

#include "engine/scene/Layers.h"

namespace taxi {

struct PoliceCarAISettings {
    // --- driving ---
    float maxSteerAngle = 38.0f;
    float acceleration = 1800.0f;         // motor torque per rear wheel outside a chase
    float chaseAcceleration = 4200.0f;    // in a chase, before the catch-up boost
    float maxSpeed = 75.0f;               // top speed outside a chase
    float chaseMaxSpeed = 145.0f;         // in a chase, before boost and congestion
    float brakeForce = 4500.0f;           // full brake torque per wheel
    float waypointDistance = 5.0f;        // a waypoint closer than this counts as reached
    float lookAheadDistance = 11.0f;      // base distance of the steering target
    int routeLookAheadNodes = 6;          // waypoints examined ahead for corners
    float nodePassedAngle = 100.0f;       // a near waypoint this far off the nose counts as passed
    float directSeekDistance = 8.0f;      // drive straight at a player this close when the way is clear
    float repathInterval = 0.45f;         // seconds between route replans
    float chaseGiveUpDistance = 180.0f;   // a chase ends beyond this, but only without a wanted system
    float detectionDistance = 24.0f;      // base length of the obstacle rays
    float safeFollowDistance = 7.0f;      // an obstacle nearer than this (0.7x in a chase): follow
    float emergencyBrakeDistance = 3.2f;  // an obstacle nearer than this: full brake
    float rayHeight = 0.6f;
    eng::LayerMask obstacleMask = eng::kAllLayers;
    float cornerAngleThreshold = 18.0f;
    float cornerBrakeDistance = 24.0f;
    float minimumCornerSpeed = 15.0f;
    float releaseCruiseSpeedMultiplier = 0.75f;  // top-speed factor once released after an escape

    // --- recovery ---
    float stuckDetectionTime = 3.5f;  // standing still this long starts a recovery (1.5 s more in a chase)
    float recoveryReverseTime = 2.2f;
    float recoveryReverseTorque = 1800.0f;
    float recoverySteerAngle = 32.0f;
    float recoveryBackCheckDistance = 4.0f;
    float recoveryMinMoveDistance = 1.8f;
    int maxRecoveryAttemptsBeforeReset = 3;
    float recoveryAttemptWindow = 10.0f;
    float recoveryNodeSearchRadius = 28.0f;
    float recoveryNodeRefreshInterval = 0.12f;
    float recoveryBadNodeCooldown = 3.0f;
    float recoveryCandidatePathWidth = 0.85f;
    float recoveryNodeExitCheckDistance = 8.0f;
    int recoveryDebugCandidateCount = 8;

    // --- arrest and sight ---
    float arrestZoneRadius = 10.0f;  // horizontal
    float arrestHoldTime = 10.0f;
    float sightDistance = 90.0f;
    float viewAngle = 135.0f;  // full width of the sight cone
    float sightEyeHeight = 1.4f;
    float playerTargetHeight = 1.0f;
    float seenMemoryTime = 1.2f;
    eng::LayerMask sightBlockMask = eng::kAllLayers;
};

}  // namespace taxi

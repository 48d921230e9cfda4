// The numbers behind a car's engine sound, as pure functions: engine load from speed, throttle and
// braking, the cross-fade of the three engine layers, their pitch, and how loud a crash is.
#pragma once

namespace taxi {

struct CarEngineMixSettings {
    float maxSpeedForAudio = 60.0f;     // km/h that count as full speed
    float maxTorqueForAudio = 1000.0f;  // motor torque that counts as full throttle
    float throttleInfluence = 0.6f;
    float attackSpeed = 8.0f;         // load rise per second
    float releaseSpeed = 3.5f;        // load fall per second without braking
    float brakeReleaseSpeed = 10.0f;  // load fall per second while braking
    float engineVolume = 0.8f;
    float idleVolumeMultiplier = 0.35f;
    float minPitch = 0.85f, maxPitch = 1.35f;
};

struct EngineLayerVolumes {
    float idle = 0.0f, gas = 0.0f, highRev = 0.0f;
};

class CarEngineMix {
public:
    // Load the engine heads for (0..2): speed alone gives up to 1.4, full throttle 1.2.
    static float targetLoad(const CarEngineMixSettings& s, float speedKmh, float maxMotorTorque);
    // One frame of load: toward 0 while braking, else toward the target at attack or release speed.
    static float stepLoad(const CarEngineMixSettings& s, float load, float target, bool braking, float dt);
    // The three layers at load L with the braking volume factor f.
    static EngineLayerVolumes layerVolumes(const CarEngineMixSettings& s, float load, float volumeFactor);
    static float pitch(const CarEngineMixSettings& s, float load);
    // 0 for a bump too soft to hear, else from 40 % of loudest at minSpeed to 100 % at maxSpeed.
    static float crashVolume(float impactSpeed, float minSpeed, float maxSpeed, float loudest);
};

}  // namespace taxi

// A car's own engine sound: three looping layers (idle, gas, high revs) cross-faded and pitched by
// an engine load that follows speed, throttle and braking; a tyre screech while braking at speed;
// the horn on the player's own car; a crash sound when it hits another car. Reads only the car's
// body and wheels, so the player's car and traffic sound alike.
//   auto* e = carTemplate->addComponent<CarEngineAudio>(); CarClips::forCars().fill(*e);
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/input/Input.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/audio/CarEngineMix.h"

namespace eng {
class AudioSource;
class RigidBody;
class Wheel;
}  // namespace eng

namespace taxi {

class CarEngineAudio : public eng::Behaviour, public CarEngineMixSettings {
public:
    // --- designer settings (the load and cross-fade ones come from CarEngineMixSettings) ---
    eng::AudioClipPtr idleClip, gasClip, highRevClip;  // a missing clip leaves its layer out
    float engineVolumeMultiplierWhileBraking = 0.4f;
    float engineVolumeLerpSpeed = 6.0f;
    eng::AudioClipPtr brakeScreechClip;
    float brakeVolume = 0.9f;
    float fullStopSpeedThreshold = 3.0f;  // km/h at or below which no screech sounds
    float brakeFadeSpeed = 12.0f;
    std::vector<eng::Ref<eng::Wheel>> wheelColliders;  // empty: every wheel under the car
    eng::AudioClipPtr hornClip;
    eng::Key hornKey = eng::Key::H;
    float hornVolume = 1.0f;
    std::vector<eng::AudioClipPtr> crashClips;
    float crashVolume = 1.0f;
    float minCollisionSpeedForCrash = 2.5f;  // m/s
    float maxCollisionSpeedForCrash = 14.0f;
    float crashCooldown = 0.35f;
    // Rank of this car's sources when the audio system limits what is heard (the player's own
    // car is heard first whatever this says).
    int audioPriority = 128;

    CarEngineAudio() = default;
    // Settings only: a clone builds its own sources on its first frame.
    CarEngineAudio(const CarEngineAudio& o);

    // --- read-outs (overlay, tests) ---
    float engineLoad() const { return _load; }
    float engineVolumeFactor() const { return _volumeFactor; }
    float screechVolume() const { return _screechVolume; }
    float crashCooldownLeft() const { return _crashTimer; }
    bool isOwnCar() const { return _ownCar; }
    eng::AudioSource* idleSource() const { return _idle.get(); }
    eng::AudioSource* gasSource() const { return _gas.get(); }
    eng::AudioSource* highRevSource() const { return _highRev.get(); }
    eng::AudioSource* brakeSource() const { return _brake.get(); }
    eng::AudioSource* hornSource() const { return _horn.get(); }
    eng::AudioSource* crashSource() const { return _crash.get(); }

    // Sounds the horn once (the own car only; presses overlap).
    void SoundHorn();

    void onFirstFrame() override;
    void onFrame() override;
    void onCollisionBegin(const eng::Collision& c) override;

private:
    eng::AudioSource* makeLayer(const char* name, const eng::AudioClipPtr& clip);
    eng::AudioSource* makeSource(eng::SceneObject& on, float minDistance, float maxDistance, bool loop);

    eng::Ref<eng::RigidBody> _rb;
    eng::Ref<eng::AudioSource> _idle, _gas, _highRev, _brake, _horn, _crash;
    float _crashTimer = 0.0f;
    bool _ownCar = false;
    float _load = 0.0f;
    float _volumeFactor = 1.0f;
    float _screechVolume = 0.0f;
};

}  // namespace taxi

// Engine layers, screech, horn and crashes of one car.
#include "game/audio/CarEngineAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/audio/AudioPriority.h"
#include "game/audio/AudioRandom.h"
#include "game/player/PlayerOwnedCar.h"

namespace taxi {

// Gives one car its sound: looping engine layers that follow a smoothed load, a brake screech, a
// horn for the player's own car and single crash sounds. Copying takes over only settings and
// clips; the sources, wheel list and running state are left out, and onFirstFrame sets them up for
// the copy. From then on onFrame reads the body and wheels and adjusts volumes and pitch, while
// onCollisionBegin plays crashes, held back by a timer that onFrame counts down.
CarEngineAudio::CarEngineAudio(const CarEngineAudio& o)
    : eng::Behaviour(o),
      CarEngineMixSettings(o),
      idleClip(o.idleClip),
      gasClip(o.gasClip),
      highRevClip(o.highRevClip),
      engineVolumeMultiplierWhileBraking(o.engineVolumeMultiplierWhileBraking),
      engineVolumeLerpSpeed(o.engineVolumeLerpSpeed),
      brakeScreechClip(o.brakeScreechClip),
      brakeVolume(o.brakeVolume),
      fullStopSpeedThreshold(o.fullStopSpeedThreshold),
      brakeFadeSpeed(o.brakeFadeSpeed),
      hornClip(o.hornClip),
      hornKey(o.hornKey),
      hornVolume(o.hornVolume),
      crashClips(o.crashClips),
      crashVolume(o.crashVolume),
      minCollisionSpeedForCrash(o.minCollisionSpeedForCrash),
      maxCollisionSpeedForCrash(o.maxCollisionSpeedForCrash),
      crashCooldown(o.crashCooldown),
      audioPriority(o.audioPriority) {}

// Sources start silent and fully positional; the caller raises the volume where needed. The
// priority depends on _ownCar, so that flag must be set before the first call.
eng::AudioSource* CarEngineAudio::makeSource(eng::SceneObject& on, float minDistance, float maxDistance,
                                             bool loop) {
    auto* s = on.addComponent<eng::AudioSource>();
    s->playOnStart = false;
    s->loop = loop;
    s->spatialBlend = 1.0f;
    s->minDistance = minDistance;
    s->maxDistance = maxDistance;
    s->volume = 0.0f;
    s->dopplerLevel = 1.0f;
    s->priority = _ownCar ? AudioPriority::kOwnCar : audioPriority;
    return s;
}

eng::AudioSource* CarEngineAudio::makeLayer(const char* name, const eng::AudioClipPtr& clip) {
    // A layer without a clip stays null, and onFrame passes over it.
    if (!clip) return nullptr;
    eng::SceneObject* child = object().scene().createObject(name, &object());
    eng::AudioSource* s = makeSource(*child, 4.0f, 40.0f, true);
    s->clip = clip;
    return s;
}

void CarEngineAudio::onFirstFrame() {
    _rb = object().getComponent<eng::RigidBody>();
    _ownCar = object().getComponent<PlayerOwnedCar>() != nullptr;
    // Dead references go first, so a list holding nothing else counts as empty and is refilled
    // from the car's children.
    wheelColliders.erase(std::remove_if(wheelColliders.begin(), wheelColliders.end(),
                                        [](const eng::Ref<eng::Wheel>& w) { return !w.get(); }),
                         wheelColliders.end());
    if (wheelColliders.empty())
        for (eng::Wheel* w : object().getComponentsInChildren<eng::Wheel>(true))
            wheelColliders.emplace_back(w);

    _idle = makeLayer("Engine_Idle", idleClip);
    _gas = makeLayer("Engine_Gas", gasClip);
    _highRev = makeLayer("Engine_HighRev", highRevClip);
    eng::AudioSource* brake = makeSource(object(), 4.0f, 40.0f, true);
    brake->clip = brakeScreechClip;
    _brake = brake;
    // The screech loop runs from the start at volume 0; onFrame only moves its volume and never
    // starts or stops it.
    if (brakeScreechClip) brake->play();
    if (_ownCar) {
        eng::AudioSource* horn = makeSource(object(), 4.0f, 60.0f, false);
        // Left at full volume because hornVolume is passed with each shot; the crash source works
        // the same way.
        horn->volume = 1.0f;
        _horn = horn;
    }
    eng::AudioSource* crash = makeSource(object(), 5.0f, 50.0f, false);
    crash->volume = 1.0f;
    // Lower numbers are heard first: a traffic car's crash goes from 128 to 30, while the player's
    // car keeps its 10.
    crash->priority = std::min(crash->priority, AudioPriority::kCrash);
    _crash = crash;
    if (auto* s = _idle.get()) {
        s->volume = engineVolume;
        s->play();
    }
    // All layers run from the first frame, so blending them later is only a matter of volume.
    for (eng::AudioSource* s : {_gas.get(), _highRev.get()})
        if (s) {
            s->volume = 0.0f;
            s->play();
        }
}

void CarEngineAudio::onFrame() {
    eng::RigidBody* rb = _rb.get();
    // Without a body nothing below runs, including the horn key and the crash timer.
    if (!rb) return;
    const float dt = time().deltaTime;
    // Metres per second to km/h: 10 becomes 36.
    const float speedKmh = rb->speed() * 3.6f;
    float torque = 0.0f;
    bool braking = false;
    for (const eng::Ref<eng::Wheel>& r : wheelColliders)
        if (const eng::Wheel* w = r.get()) {
            // The strongest wheel sets the torque, and its sign is dropped so that reversing loads
            // the engine as well. One braked wheel is enough to count as braking.
            torque = std::max(torque, std::fabs(w->motorTorque));
            braking = braking || w->brakeTorque > 0.1f;
        }

    _load =
        CarEngineMix::stepLoad(*this, _load, CarEngineMix::targetLoad(*this, speedKmh, torque), braking, dt);
    EngineLayerVolumes v = CarEngineMix::layerVolumes(*this, _load, _volumeFactor);
    const float pitch = CarEngineMix::pitch(*this, _load);
    const std::pair<eng::AudioSource*, float> layers[] = {
        {_idle.get(), v.idle}, {_gas.get(), v.gas}, {_highRev.get(), v.highRev}};
    for (auto [s, volume] : layers)
        if (s) {
            s->volume = volume;
            s->pitch = pitch;
        }
    // Moves in steps of at most engineVolumeLerpSpeed * dt. The layers above were set with the old
    // factor, so a change is heard from the next frame on.
    _volumeFactor = eng::moveToward(_volumeFactor, braking ? engineVolumeMultiplierWhileBraking : 1.0f,
                                    engineVolumeLerpSpeed * dt);

    if (eng::AudioSource* brake = _brake.get(); brake && brakeScreechClip) {
        // The speed test lets the screech fade out once the car has almost stopped, even with the
        // brake still held.
        const bool screech = braking && speedKmh > fullStopSpeedThreshold;
        _screechVolume = eng::moveToward(_screechVolume, screech ? brakeVolume : 0.0f, brakeFadeSpeed * dt);
        brake->volume = _screechVolume;
    }

    if (_ownCar && hornClip)
        if (auto* in = world().findSystem<eng::Input>(); in && in->keyDown(hornKey)) SoundHorn();

    if (_crashTimer > 0.0f) _crashTimer -= dt;
}

void CarEngineAudio::SoundHorn() {
    if (eng::AudioSource* horn = _horn.get(); horn && hornClip && _ownCar)
        horn->playOneShot(hornClip, hornVolume);
}

void CarEngineAudio::onCollisionBegin(const eng::Collision& c) {
    eng::SceneObject* other = c.object();
    // Only hits against objects tagged "Car" make a crash sound.
    if (!other || !other->compareTag("Car")) return;
    eng::AudioSource* crash = _crash.get();
    const float impact = c.relativeVelocity.length();
    // Every reason to stay silent is checked before the random draw, so rejected hits do not
    // advance the audio random stream.
    if (crashClips.empty() || !crash || impact < minCollisionSpeedForCrash || _crashTimer > 0.0f) return;
    const eng::AudioClipPtr& clip = crashClips[static_cast<size_t>(
        AudioRandom::of(world()).range(0, static_cast<int>(crashClips.size())))];
    // An empty slot in the list plays nothing and leaves the cooldown unstarted, so the next hit
    // may sound at once.
    if (!clip) return;
    crash->playOneShot(clip, CarEngineMix::crashVolume(impact, minCollisionSpeedForCrash,
                                                       maxCollisionSpeedForCrash, crashVolume));
    _crashTimer = crashCooldown;
}

}  // namespace taxi

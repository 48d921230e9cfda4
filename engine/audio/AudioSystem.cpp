// The audio world system: backend choice, listener pose, per-frame voice updates.
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/LoopbackAudioDevice.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/scene/SceneObject.h"

namespace eng {

AudioSystem::AudioSystem(World& world) : AudioSystem(world, std::make_unique<SilentAudioDevice>()) {}

// A null device is replaced by the silent one here and in useDevice, so device_ can be used
// everywhere without a null check.
AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioDevice> device)
    : world_(world), device_(device ? std::move(device) : std::make_unique<SilentAudioDevice>()) {}

// Sources and listeners keep a pointer back to this system and may outlive it, so each one is told
// to let go before the lists disappear.
AudioSystem::~AudioSystem() {
    for (AudioSource* s : sources_) s->forgetSystem();
    for (AudioListener* l : listeners_) l->system_ = nullptr;
}

AudioSystem& AudioSystem::install(World& world, AudioBackend backend, const AudioDeviceOptions& options) {
    AudioSystem& s = world.system<AudioSystem>();
    s.useDevice(openAudioDevice(backend, options));
    return s;
}

void AudioSystem::useDevice(std::unique_ptr<AudioDevice> device) {
    if (!device) device = std::make_unique<SilentAudioDevice>();
    // Voice ids belong to the device that made them, so the sources drop theirs while the old
    // device still exists. The new device then gets the master volume, which it has not seen yet.
    for (AudioSource* s : sources_) s->dropVoices();
    device_ = std::move(device);
    device_->setMasterGain(masterVolume_);
}

LoopbackAudioDevice* AudioSystem::loopback() { return dynamic_cast<LoopbackAudioDevice*>(device_.get()); }
SilentAudioDevice* AudioSystem::silent() { return dynamic_cast<SilentAudioDevice*>(device_.get()); }

void AudioSystem::setMasterVolume(float v) {
    // A non-finite volume becomes 0, because clamp would let NaN through.
    masterVolume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    device_->setMasterGain(masterVolume_);
}

void AudioSystem::setPaused(bool paused) { device_->setPaused(paused); }
bool AudioSystem::paused() const { return device_->paused(); }

AudioListener* AudioSystem::activeListener() const {
    // Walks from the newest entry back, so when the latest listener is inactive the one enabled
    // before it takes over.
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) return *it;
    return nullptr;
}

Vec3 AudioSystem::listenerPosition() const {
    AudioListener* l = activeListener();
    return l ? l->object().position() : Vec3{};
}

Quat AudioSystem::listenerRotation() const {
    AudioListener* l = activeListener();
    return l ? l->object().rotation() : Quat::identity();
}

void AudioSystem::attach(AudioSource* s) {
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::detach(AudioSource* s) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end());
}

void AudioSystem::addListener(AudioListener* l) {
    // Removing first prevents duplicates and moves a listener that is added again to the back,
    // where it counts as the most recent.
    removeListener(l);
    listeners_.push_back(l);
}

void AudioSystem::removeListener(AudioListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void AudioSystem::render() {
    const float dt = world_.clock().unscaledDeltaTime;
    Vec3 lp = listenerPosition();
    Quat lr = listenerRotation();
    // The first frame has no previous position to compare with, and a zero dt cannot be divided
    // by; in both cases the velocity stays as it was.
    if (listenerMotionValid_ && dt > 0.0f) {
        Vec3 v = (lp - lastListenerPosition_) / dt;
        // At 60 frames per second, 120 m/s is 2 m in one frame. A larger jump gives zero velocity,
        // so a camera cut causes no Doppler shift.
        listenerVelocity_ = v.isFinite() && v.length() < 120.0f ? v : Vec3{};  // a cut, not motion
    }
    lastListenerPosition_ = lp;
    listenerMotionValid_ = true;

    pending_.clear();
    for (AudioSource* s : sources_) {
        if (!s->isActiveAndEnabled()) continue;
        s->reapOneShots();
        // Motion is tracked before the check for voices, so a source with nothing to play at the
        // moment is tracked as well.
        s->trackMotion(dt);
        if (!s->voice_ && s->oneShots_.empty()) continue;
        VoiceParams p = s->computeParams(lp, lr, listenerVelocity_);
        // Sources that are silent or not playing still get their parameters below, but they take
        // no place under the audible limit.
        pending_.push_back({s, p, p.gain > 1e-5f && s->isPlaying(), false});
    }
    ranked_.clear();
    for (size_t i = 0; i < pending_.size(); ++i)
        if (pending_[i].sounding) ranked_.push_back(i);
    size_t keep = ranked_.size();
    if (audibleLimit_ > 0 && ranked_.size() > static_cast<size_t>(audibleLimit_)) {
        // The lower priority number wins, then the higher gain. With a limit of 2, a source of
        // priority 0 and gain 0.2 is kept ahead of two of priority 1 with gains 0.9 and 0.5, and
        // the 0.5 one is culled.
        keep = static_cast<size_t>(audibleLimit_);
        // Stable on ties, so the same scene is culled the same way every run.
        std::stable_sort(ranked_.begin(), ranked_.end(), [&](size_t a, size_t b) {
            int pa = pending_[a].source->priority, pb = pending_[b].source->priority;
            if (pa != pb) return pa < pb;
            return pending_[a].params.gain > pending_[b].params.gain;
        });
    }
    for (size_t r = keep; r < ranked_.size(); ++r) pending_[ranked_[r]].culled = true;
    audibleCount_ = static_cast<int>(keep);
    culledCount_ = static_cast<int>(ranked_.size() - keep);
    // Parameters go out only after the ranking, since whether one source is culled depends on all
    // the others. The device advances last, so it works with this frame's values.
    for (const Pending& p : pending_) p.source->sendParams(p.params, p.culled);
    device_->update(dt);
}

}  // namespace eng

// Audio source playback on top of the backend's voices.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {

AudioSource::AudioSource(const AudioSource& o)
    : Behaviour(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      playOnStart(o.playOnStart),
      spatialBlend(o.spatialBlend),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance),
      rolloff(o.rolloff),
      mute(o.mute),
      dopplerLevel(o.dopplerLevel),
      priority(o.priority) {}

AudioSource::~AudioSource() { releaseVoices(); }

// Attaches to the world's audio system on first use. Methods that only query or stop test system_
// directly instead, and take null to mean that nothing has been played.
AudioSystem* AudioSource::system() {
    if (!system_) {
        system_ = &world().system<AudioSystem>();
        system_->attach(this);
    }
    return system_;
}

SpatialSettings AudioSource::spatialSettings() const {
    SpatialSettings s;
    // Muting lowers the volume instead of stopping the voice, so the position runs on and unmuting
    // picks the sound up mid-clip.
    s.volume = mute ? 0.0f : volume;
    s.pitch = pitch;
    s.loop = loop;
    s.spatialBlend = spatialBlend;
    s.minDistance = minDistance;
    s.maxDistance = maxDistance;
    s.rolloff = rolloff;
    return s;
}

VoiceParams AudioSource::computeParams(const Vec3& listenerPos, const Quat& listenerRot,
                                       const Vec3& listenerVel) const {
    const Vec3 pos = object().position();
    VoiceParams p = spatialize(spatialSettings(), pos, listenerPos, listenerRot);
    if (dopplerLevel > 0.0f && spatialBlend > 0.0f) {
        float shift = dopplerPitch(pos, velocity_, listenerPos, listenerVel, dopplerLevel);
        // The shift counts only as far as the sound is positional: a shift of 1.2 at a blend of
        // 0.5 multiplies the pitch by 1.1.
        p.pitch = std::clamp(p.pitch * (1.0f + (shift - 1.0f) * std::min(spatialBlend, 1.0f)), 0.0f, 8.0f);
    }
    return p;
}

void AudioSource::sendParams(const VoiceParams& params, bool culled, bool force) {
    if (!system_ || (!voice_ && oneShots_.empty())) return;
    culled_ = culled;
    AudioDevice& d = system_->device();
    VoiceParams p = params;
    if (culled) p.gain = 0.0f;
    // sent_ holds the values after culling, so a source that is silenced or heard again counts as
    // changed and is resent.
    if (voice_ && (force || !sentValid_ || !(p == sent_))) {
        d.setParams(voice_, p);
        sent_ = p;
        sentValid_ = true;
    }
    // One-shots have no such cache and are sent on each call. Looping is turned off so that they
    // reach Stopped and can be reaped.
    for (const OneShot& o : oneShots_) {
        VoiceParams q = p;
        q.loop = false;
        q.gain = p.gain * o.scale;
        d.setParams(o.voice, q);
    }
}

void AudioSource::trackMotion(float dt) {
    const Vec3 pos = object().position();
    // The first call after a reset only records the position, having no earlier one to compare.
    // Moving 0.5 m in 0.02 s gives 25 m/s; 3 m in that time gives 150 and counts as standing
    // still.
    if (motionValid_ && dt > 0.0f) {
        Vec3 v = (pos - lastPosition_) / dt;
        // A jump faster than any car is a teleport (respawn, rescue), not motion.
        velocity_ = v.isFinite() && v.length() < 120.0f ? v : Vec3{};
    }
    lastPosition_ = pos;
    motionValid_ = true;
}

// Passes culled_ on unchanged, so a source that was culled starts at gain 0 when played again.
void AudioSource::applyParamsNow() {
    if (system_)
        sendParams(computeParams(system_->listenerPosition(), system_->listenerRotation(),
                                 system_->listenerVelocity()),
                   culled_, true);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) return;
    AudioSystem* sys = system();
    AudioDevice& d = sys->device();
    if (!clip) {
        if (voice_) d.stop(voice_);
        return;
    }
    if (!voice_) {
        voice_ = d.createVoice();
        if (!voice_) {
            log::warning("AudioSource: Out of voices, '" + clip->name() + "' on '" + object().name +
                         "' is not played");
            return;
        }
    }
    // setClip() also stops the voice, so only a voice that keeps its clip needs stop() to start
    // from the beginning.
    if (voiceClip_ != clip) {
        d.setClip(voice_, clip);
        voiceClip_ = clip;
    } else {
        d.stop(voice_);
    }
    // Must come before play(), or the voice would start with the gain and pitch it was last given.
    applyParamsNow();
    d.play(voice_);
}

void AudioSource::playOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    AudioSystem* sys = system();
    AudioDevice& d = sys->device();
    // Finished voices are freed first, so a one-shot is cut off only when 16 are still playing or
    // paused. The front one is the oldest, as new ones join at the back.
    reapOneShots();
    if (static_cast<int>(oneShots_.size()) >= kMaxOneShots) {
        d.destroyVoice(oneShots_.front().voice);
        oneShots_.erase(oneShots_.begin());
    }
    VoiceId v = d.createVoice();
    if (!v) {
        log::warning("AudioSource: Out of voices, '" + oneShot->name() + "' on '" + object().name +
                     "' is not played");
        return;
    }
    d.setClip(v, oneShot);
    // Must be in the list before applyParamsNow(), which reaches one-shots only through it. A
    // negative or non-finite scale becomes 0.
    oneShots_.push_back({v, std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f});
    applyParamsNow();
    d.play(v);
}

void AudioSource::stop() {
    if (!system_) return;
    AudioDevice& d = system_->device();
    // The main voice is kept with its clip for the next play(), while one-shot voices are given
    // back.
    if (voice_) d.stop(voice_);
    for (const OneShot& o : oneShots_) d.destroyVoice(o.voice);
    oneShots_.clear();
}

void AudioSource::pause() {
    if (!system_) return;
    AudioDevice& d = system_->device();
    if (voice_) d.pause(voice_);
    for (const OneShot& o : oneShots_) d.pause(o.voice);
}

void AudioSource::unpause() {
    if (!system_ || !isActiveAndEnabled()) return;
    AudioDevice& d = system_->device();
    // Only paused voices are resumed; play() on a stopped one would start it from the beginning.
    if (voice_ && d.state(voice_) == VoiceState::Paused) d.play(voice_);
    for (const OneShot& o : oneShots_)
        if (d.state(o.voice) == VoiceState::Paused) d.play(o.voice);
}

bool AudioSource::isPlaying() const {
    if (!system_) return false;
    AudioDevice& d = system_->device();
    if (voice_ && d.state(voice_) == VoiceState::Playing) return true;
    for (const OneShot& o : oneShots_)
        if (d.state(o.voice) == VoiceState::Playing) return true;
    return false;
}

float AudioSource::time() const {
    if (!system_ || !voice_) return 0.0f;
    AudioDevice& d = system_->device();
    return d.state(voice_) == VoiceState::Stopped ? 0.0f : d.time(voice_);
}

void AudioSource::setTime(float seconds) {
    if (system_ && voice_) system_->device().setTime(voice_, seconds);
}

void AudioSource::reapOneShots() {
    if (!system_ || oneShots_.empty()) return;
    AudioDevice& d = system_->device();
    size_t w = 0;
    // Compacts in place and keeps the order: if the first of three has stopped, the other two move
    // to slots 0 and 1 and resize() drops the third.
    for (const OneShot& o : oneShots_) {
        if (d.state(o.voice) == VoiceState::Stopped)
            d.destroyVoice(o.voice);
        else
            oneShots_[w++] = o;
    }
    oneShots_.resize(w);
}

void AudioSource::onFirstFrame() {
    if (playOnStart && clip) play();
}

void AudioSource::onEnable() {
    // A re-enabled source starts over like a fresh one; the first enable waits for the first
    // frame, when the scene has filled in the settings.
    if (started() && playOnStart && clip) play();
}

void AudioSource::onDisable() {
    stop();
    // The next trackMotion() starts afresh, so a move made while disabled is not measured as
    // speed.
    motionValid_ = false;
}

void AudioSource::onDestroy() { releaseVoices(); }

// Called from both onDestroy() and the destructor; whichever comes second finds system_ null and
// returns.
void AudioSource::releaseVoices() {
    if (!system_) return;
    AudioDevice& d = system_->device();
    if (voice_) d.destroyVoice(voice_);
    for (const OneShot& o : oneShots_) d.destroyVoice(o.voice);
    voice_ = 0;
    sentValid_ = false;
    voiceClip_.reset();
    oneShots_.clear();
    system_->detach(this);
    system_ = nullptr;
}

// Clears the ids without destroying them, since they mean nothing to the new device. system_ stays
// set, so the next play() creates a voice there.
void AudioSource::dropVoices() {
    voice_ = 0;
    sentValid_ = false;
    culled_ = false;
    voiceClip_.reset();
    oneShots_.clear();
}

// With system_ null, the destructor makes no call into the system that is going away.
void AudioSource::forgetSystem() {
    dropVoices();
    system_ = nullptr;
}

}  // namespace eng

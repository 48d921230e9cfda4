// Silent playback bookkeeping: positions advance by real time times pitch.
#include "engine/audio/SilentAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace eng {

SilentAudioDevice::Voice* SilentAudioDevice::find(VoiceId v) {
    if (v == 0 || v > voices_.size() || !voices_[v - 1].live) return nullptr;
    return &voices_[v - 1];
}
const SilentAudioDevice::Voice* SilentAudioDevice::find(VoiceId v) const {
    return const_cast<SilentAudioDevice*>(this)->find(v);
}

VoiceId SilentAudioDevice::createVoice() {
    if (live_ >= maxVoices_) return 0;
    VoiceId id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        voices_.emplace_back();
        id = static_cast<VoiceId>(voices_.size());
    }
    voices_[id - 1] = Voice{};
    voices_[id - 1].live = true;
    ++live_;
    return id;
}

void SilentAudioDevice::destroyVoice(VoiceId v) {
    Voice* x = find(v);
    if (!x) return;
    *x = Voice{};
    free_.push_back(v);
    --live_;
}

void SilentAudioDevice::setClip(VoiceId v, AudioClipPtr clip) {
    if (Voice* x = find(v)) {
        x->clip = std::move(clip);
        x->state = VoiceState::Stopped;
        x->time = 0.0;
    }
}

void SilentAudioDevice::setParams(VoiceId v, const VoiceParams& p) {
    Voice* x = find(v);
    if (!x) return;
    // A loop turned into a one-shot goes on from where the loop is.
    if (x->params.loop && !p.loop) x->time = time(v);
    x->params = p;
}

void SilentAudioDevice::play(VoiceId v) {
    Voice* x = find(v);
    if (!x || !x->clip) return;
    x->state = VoiceState::Playing;
}

void SilentAudioDevice::pause(VoiceId v) {
    if (Voice* x = find(v); x && x->state == VoiceState::Playing) x->state = VoiceState::Paused;
}

void SilentAudioDevice::stop(VoiceId v) {
    if (Voice* x = find(v)) {
        x->state = VoiceState::Stopped;
        x->time = 0.0;
    }
}

VoiceState SilentAudioDevice::state(VoiceId v) const {
    const Voice* x = find(v);
    return x ? x->state : VoiceState::Stopped;
}

float SilentAudioDevice::time(VoiceId v) const {
    const Voice* x = find(v);
    if (!x) return 0.0f;
    // A loop's position is wrapped only when asked, so that a loop nobody asks about never needs
    // its clip's length (a deferred clip is then never made in a silent run).
    if (x->params.loop && x->clip) {
        const double len = x->clip->length();
        if (len > 0.0 && x->time >= len) return static_cast<float>(std::fmod(x->time, len));
    }
    return static_cast<float>(x->time);
}

void SilentAudioDevice::setTime(VoiceId v, float seconds) {
    Voice* x = find(v);
    if (!x || !x->clip || !std::isfinite(seconds)) return;
    double len = x->clip->length();
    // On a stopped voice this is where the next play starts.
    x->time = std::clamp(static_cast<double>(seconds), 0.0, len);
}

const VoiceParams* SilentAudioDevice::params(VoiceId v) const {
    const Voice* x = find(v);
    return x ? &x->params : nullptr;
}

void SilentAudioDevice::update(float realSeconds) {
    if (paused_ || !(realSeconds > 0.0f)) return;
    for (Voice& x : voices_) {
        if (!x.live || x.state != VoiceState::Playing || !x.clip) continue;
        x.time += static_cast<double>(realSeconds) * std::max(0.0f, x.params.pitch);
        if (x.params.loop) {
            // Wrapped when its position is asked for; an empty loop has nothing to play.
            if (!x.clip->ready() || x.clip->sampleCount() > 0) continue;
        } else if (x.time < x.clip->length()) {
            continue;
        }
        x.state = VoiceState::Stopped;
        x.time = 0.0;
    }
}

}  // namespace eng

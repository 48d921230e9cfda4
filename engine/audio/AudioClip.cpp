// Clip construction, float-to-PCM conversion and the deferred making of samples.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace eng {

namespace {
uint64_t nextClipId() {
    // Atomic, so clips made on several threads at once still get different ids; the first is 1.
    static std::atomic<uint64_t> n{0};
    return ++n;
}

std::vector<int16_t> toPcm(const std::vector<float>& samples) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        float v = samples[i];
        // Must come before the clamp: NaN would pass through it unchanged, and infinity would
        // become a full-scale sample instead of silence.
        if (!std::isfinite(v)) v = 0.0f;
        v = std::clamp(v, -1.0f, 1.0f);
        pcm[i] = static_cast<int16_t>(std::lrint(v * 32767.0f));
    }
    return pcm;
}
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      sampleRate_(std::max(sampleRate, 1)),
      id_(nextClipId()) {}

AudioClip::AudioClip(std::string name, int sampleRate, SampleMaker make)
    : name_(std::move(name)),
      sampleRate_(std::max(sampleRate, 1)),
      id_(nextClipId()),
      make_(std::move(make)) {
    // An empty maker leaves nothing to wait for, so the clip is ready at once and has no samples.
    ready_ = !make_;
}

AudioClipPtr AudioClip::fromFloats(std::string name, const std::vector<float>& samples, int sampleRate) {
    return std::make_shared<const AudioClip>(std::move(name), toPcm(samples), sampleRate);
}

AudioClipPtr AudioClip::deferred(std::string name, int sampleRate, SampleMaker make) {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, std::move(make));
}

bool AudioClip::ready() const { return ready_.load(std::memory_order_acquire); }

// Runs inside prepare()'s call_once. The flag is set after the samples, so a thread that sees
// ready() true also sees them; if make_ throws, the next caller tries again.
void AudioClip::makeNow() const {
    samples_ = toPcm(make_());
    ready_.store(true, std::memory_order_release);
}

}  // namespace eng

// Clip construction and float-to-PCM conversion.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace eng {

namespace {
uint64_t nextClipId() {
    static std::atomic<uint64_t> n{0};
    return ++n;
}
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      sampleRate_(std::max(sampleRate, 1)),
      id_(nextClipId()) {}

AudioClipPtr AudioClip::fromFloats(std::string name, const std::vector<float>& samples, int sampleRate) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        float v = samples[i];
        if (!std::isfinite(v)) v = 0.0f;
        v = std::clamp(v, -1.0f, 1.0f);
        pcm[i] = static_cast<int16_t>(std::lrint(v * 32767.0f));
    }
    return std::make_shared<const AudioClip>(std::move(name), std::move(pcm), sampleRate);
}

}  // namespace eng

// Measurements of mixed sound for the audio tests: level and pitch of a stretch of samples.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace eng::testaudio {

// RMS of one channel of interleaved samples, over [from, to) frames.
inline float rms(const std::vector<float>& s, int channels, int channel, size_t from, size_t to) {
    size_t frames = s.size() / static_cast<size_t>(channels);
    to = std::min(to, frames);
    if (from >= to) return 0.0f;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        double v = s[i * channels + channel];
        sum += v * v;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

inline float rms(const std::vector<float>& mono, size_t from = 0, size_t to = static_cast<size_t>(-1)) {
    return rms(mono, 1, 0, from, to);
}

// Frequency from rising zero crossings of a mono signal.
inline float frequency(const std::vector<float>& mono, int sampleRate, size_t from = 0,
                       size_t to = static_cast<size_t>(-1)) {
    to = std::min(to, mono.size());
    int first = -1, last = -1, count = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (mono[i - 1] < 0.0f && mono[i] >= 0.0f) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++count;
        }
    if (count < 2) return 0.0f;
    return static_cast<float>(count - 1) * static_cast<float>(sampleRate) / static_cast<float>(last - first);
}

// RMS of a sine of amplitude a.
inline float sineRms(float a) { return a / std::sqrt(2.0f); }

}  // namespace eng::testaudio

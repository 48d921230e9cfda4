// A sound in memory: mono 16-bit PCM at a sample rate, with a name for logs and tools.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip;
// Clips are shared by every source that plays them; an empty pointer means "no clip".
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate);

    // Converts float samples (nominally -1..1; values beyond are clipped) to 16-bit.
    static AudioClipPtr fromFloats(std::string name, const std::vector<float>& samples, int sampleRate);

    const std::string& name() const { return name_; }
    const std::vector<int16_t>& samples() const { return samples_; }
    int sampleRate() const { return sampleRate_; }
    int sampleCount() const { return static_cast<int>(samples_.size()); }
    // Length in seconds.
    float length() const {
        return sampleRate_ > 0 ? static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_) : 0.0f;
    }
    // Unique per clip in this run; backends key their uploaded copies by it.
    uint64_t id() const { return id_; }

private:
    std::string name_;
    std::vector<int16_t> samples_;
    int sampleRate_;
    uint64_t id_;
};

}  // namespace eng

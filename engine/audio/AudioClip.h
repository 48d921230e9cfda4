// A sound in memory: mono 16-bit PCM at a sample rate, with a name for logs and tools. A clip may
// be deferred: its samples are made by a function the first time anything needs them (a
// synthesized sound that a run never plays is never made).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class AudioClip;
// Clips are shared by every source that plays them; an empty pointer means "no clip".
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    // Float samples nominally -1..1; values beyond are clipped.
    using SampleMaker = std::function<std::vector<float>()>;

    AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate);
    AudioClip(std::string name, int sampleRate, SampleMaker make);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Converts float samples (nominally -1..1; values beyond are clipped) to 16-bit.
    static AudioClipPtr fromFloats(std::string name, const std::vector<float>& samples, int sampleRate);
    // The samples come from make() when first needed, on whichever thread asks first (others
    // asking meanwhile wait for it), so make must not touch shared state.
    static AudioClipPtr deferred(std::string name, int sampleRate, SampleMaker make);

    const std::string& name() const { return name_; }
    // These make a deferred clip's samples if they are not made yet.
    const std::vector<int16_t>& samples() const {
        prepare();
        return samples_;
    }
    int sampleCount() const { return static_cast<int>(samples().size()); }
    // Length in seconds.
    float length() const {
        return sampleRate_ > 0 ? static_cast<float>(samples().size()) / static_cast<float>(sampleRate_)
                               : 0.0f;
    }
    int sampleRate() const { return sampleRate_; }
    // Unique per clip in this run; backends key their uploaded copies by it.
    uint64_t id() const { return id_; }

    // Makes a deferred clip's samples now (a worker thread warming clips up); nothing otherwise.
    void prepare() const {
        if (make_) std::call_once(made_, [this] { makeNow(); });
    }
    // False while a deferred clip's samples are still to be made.
    bool ready() const;

private:
    void makeNow() const;

    std::string name_;
    mutable std::vector<int16_t> samples_;
    int sampleRate_;
    uint64_t id_;
    SampleMaker make_;
    mutable std::once_flag made_;
    mutable std::atomic<bool> ready_{true};
};

}  // namespace eng

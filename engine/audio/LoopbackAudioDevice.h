// The test backend: OpenAL Soft mixing into memory instead of the speakers, on demand, so that a
// test can measure what would be heard (levels, pitch, cross-fades) quickly and deterministically.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/OpenAlAudioDevice.h"

namespace eng {

class LoopbackAudioDevice final : public OpenAlAudioDevice {
public:
    // channels: 1 (mono: a centred voice is heard at exactly its gain) or 2 (stereo, to hear
    // panning). Null, with the reason in error, when the loopback extension is missing.
    static std::unique_ptr<LoopbackAudioDevice> open(int sampleRate, int channels, std::string& error);

    AudioBackend backend() const override { return AudioBackend::Loopback; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

    // Mixes the next frames (interleaved float samples, frames × channels) and returns them.
    std::vector<float> render(int frames);
    std::vector<float> renderSeconds(float seconds);

    // update() mixes the frame's real time; while capturing, that mix is kept here.
    void setCapture(bool on) { capture_ = on; }
    const std::vector<float>& captured() const { return captured_; }
    void clearCaptured() { captured_.clear(); }
    void update(float realSeconds) override;

private:
    static constexpr int kChunkFrames = 256;
    LoopbackAudioDevice(std::unique_ptr<OpenAlImpl> impl, int sampleRate, int channels);
    void renderInto(std::vector<float>& out, int frames);

    int sampleRate_;
    int channels_;
    double pendingFrames_ = 0.0;
    bool capture_ = false;
    std::vector<float> captured_;
    std::vector<float> scratch_;
};

}  // namespace eng

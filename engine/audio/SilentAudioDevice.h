// The headless audio backend: nothing is heard, but every voice keeps its state and position as if
// it played, so "is playing", clip lengths and looping behave the same as with real output.
#pragma once

#include <vector>

#include "engine/audio/AudioDevice.h"

namespace eng {

class SilentAudioDevice final : public AudioDevice {
public:
    // Generous like OpenAL Soft's default: only a runaway leak runs out of voices.
    explicit SilentAudioDevice(int maxVoices = 1024) : maxVoices_(maxVoices) {}

    AudioBackend backend() const override { return AudioBackend::Silent; }
    std::string name() const override { return "Silent"; }
    VoiceId createVoice() override;
    void destroyVoice(VoiceId v) override;
    void setClip(VoiceId v, AudioClipPtr clip) override;
    void setParams(VoiceId v, const VoiceParams& p) override;
    void play(VoiceId v) override;
    void pause(VoiceId v) override;
    void stop(VoiceId v) override;
    VoiceState state(VoiceId v) const override;
    float time(VoiceId v) const override;
    void setTime(VoiceId v, float seconds) override;
    int voiceCount() const override { return live_; }
    void setMasterGain(float gain) override { masterGain_ = gain; }
    void setPaused(bool paused) override { paused_ = paused; }
    bool paused() const override { return paused_; }
    void update(float realSeconds) override;

    // What the voice would sound like (for tests of the layers above).
    const VoiceParams* params(VoiceId v) const;
    float masterGain() const { return masterGain_; }

private:
    struct Voice {
        bool live = false;
        AudioClipPtr clip;
        VoiceParams params;
        VoiceState state = VoiceState::Stopped;
        double time = 0.0;
    };
    Voice* find(VoiceId v);
    const Voice* find(VoiceId v) const;

    std::vector<Voice> voices_;  // index = id - 1
    std::vector<VoiceId> free_;
    int live_ = 0;
    int maxVoices_;
    float masterGain_ = 1.0f;
    bool paused_ = false;
};

}  // namespace eng

// The OpenAL Soft backend: voices are AL sources playing uploaded clip buffers on the system's
// audio output.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace eng {

struct OpenAlImpl;

class OpenAlAudioDevice : public AudioDevice {
public:
    // Opens the named output device (empty: the default one). Null, with the reason in error,
    // when there is no usable device.
    static std::unique_ptr<OpenAlAudioDevice> open(const std::string& deviceName, std::string& error);
    ~OpenAlAudioDevice() override;

    AudioBackend backend() const override { return AudioBackend::OpenAL; }
    std::string name() const override;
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
    int voiceCount() const override;
    void setMasterGain(float gain) override;
    void setPaused(bool paused) override;
    bool paused() const override;
    void update(float realSeconds) override;

protected:
    explicit OpenAlAudioDevice(std::unique_ptr<OpenAlImpl> impl);
    std::unique_ptr<OpenAlImpl> impl_;
};

}  // namespace eng

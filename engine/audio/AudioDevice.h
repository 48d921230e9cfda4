// The audio output contract: voices that play one clip each, mixed by a backend. Three backends:
// OpenAL Soft (the speakers), silent (no output, playback still tracked) and loopback (OpenAL Soft
// mixing into memory, for tests). Sources and the listener are built on top in AudioSystem.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace eng {

// 0 is "no voice".
using VoiceId = uint32_t;

enum class VoiceState { Stopped, Playing, Paused };

// What a voice sounds like this frame. Distance attenuation and the flat/positional blend are
// already folded in by the caller, so backends only apply a gain and a direction.
struct VoiceParams {
    float gain = 1.0f;   // linear, >= 0
    float pitch = 1.0f;  // playback rate factor, > 0 (2 = an octave up, twice as fast)
    bool loop = false;
    // Unit direction of the sound in the listener's frame (+X right, +Y up, +Z ahead);
    // straight ahead is heard centred.
    Vec3 direction{0, 0, 1};

    bool operator==(const VoiceParams&) const = default;
};

enum class AudioBackend { Silent, OpenAL, Loopback };

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    virtual AudioBackend backend() const = 0;
    // For logs: the output device's name ("No Output", "Silent", "Loopback").
    virtual std::string name() const = 0;

    // A new stopped voice without clip; 0 when the backend is out of voices.
    virtual VoiceId createVoice() = 0;
    virtual void destroyVoice(VoiceId v) = 0;
    // Stops the voice and gives it a new clip (empty: nothing to play).
    virtual void setClip(VoiceId v, AudioClipPtr clip) = 0;
    virtual void setParams(VoiceId v, const VoiceParams& p) = 0;
    // Plays from the current position (the start after stop or setClip; resumes after pause).
    virtual void play(VoiceId v) = 0;
    virtual void pause(VoiceId v) = 0;
    // Stops and rewinds.
    virtual void stop(VoiceId v) = 0;
    virtual VoiceState state(VoiceId v) const = 0;
    // Playback position in seconds of the clip (0 after stop; set on a stopped voice it is where
    // the next play starts).
    virtual float time(VoiceId v) const = 0;
    virtual void setTime(VoiceId v, float seconds) = 0;
    virtual int voiceCount() const = 0;

    // Overall output gain.
    virtual void setMasterGain(float gain) = 0;
    // Holds all output, positions kept (the application went to the background).
    virtual void setPaused(bool paused) = 0;
    virtual bool paused() const = 0;
    // Called once a frame with the real seconds that passed: the silent backend advances its
    // voices, the loopback backend mixes that much sound; the OpenAL device runs on its own.
    virtual void update(float realSeconds) = 0;
};

struct AudioDeviceOptions {
    // OpenAL output device name; empty picks the system default.
    std::string deviceName;
    // Loopback mixing format.
    int loopbackSampleRate = 48000;
    int loopbackChannels = 1;  // 1 or 2
};

// Opens the requested backend. When the OpenAL device cannot be opened, logs one warning saying so
// and returns the silent backend; never fails.
std::unique_ptr<AudioDevice> openAudioDevice(AudioBackend backend, const AudioDeviceOptions& options = {});

const char* audioBackendName(AudioBackend b);

}  // namespace eng

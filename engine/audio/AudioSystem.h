// The world's audio service: owns the output backend, knows every audio source and the listener,
// and once a frame (after the cameras moved) pushes the sources' settings to their voices and lets
// the backend advance. Chosen at start-up with install(); a world that never installs one gets the
// silent backend on first use, so tests and headless runs never touch a sound card.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/scene/World.h"

namespace eng {

class AudioSource;
class AudioListener;
class LoopbackAudioDevice;
class SilentAudioDevice;

class AudioSystem final : public WorldSystem {
public:
    explicit AudioSystem(World& world);  // silent backend
    AudioSystem(World& world, std::unique_ptr<AudioDevice> device);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Opens the backend (falling back to silent with one log line) and makes it the world's.
    // Call at start-up, before sources play; voices already made on an earlier backend are dropped.
    static AudioSystem& install(World& world, AudioBackend backend, const AudioDeviceOptions& options = {});
    void useDevice(std::unique_ptr<AudioDevice> device);

    AudioDevice& device() { return *device_; }
    AudioBackend backend() const { return device_->backend(); }
    // The backend as its concrete type, or null when another one runs.
    LoopbackAudioDevice* loopback();
    SilentAudioDevice* silent();

    // Overall volume of everything, 0..1.
    void setMasterVolume(float v);
    float masterVolume() const { return masterVolume_; }
    // Holds all sound while the application is in the background.
    void setPaused(bool paused);
    bool paused() const;

    // The listener that hears the world: the most recently enabled one (it sits on the active
    // camera). Without one the world is heard from the origin, facing +Z.
    AudioListener* activeListener() const;
    Vec3 listenerPosition() const;
    Quat listenerRotation() const;
    // Measured from the listener's motion between audio frames (m/s), for the Doppler shift.
    Vec3 listenerVelocity() const { return listenerVelocity_; }

    // At most this many sources are heard at once (0: no limit); the rest play on silently. Sources
    // are ranked by priority, then by loudness at the listener, so a crowd of distant engines gives
    // way to the near ones instead of mixing into mud.
    void setAudibleLimit(int limit) { audibleLimit_ = limit > 0 ? limit : 0; }
    int audibleLimit() const { return audibleLimit_; }
    // Sources heard (sounding, not culled, above silence) after the last render.
    int audibleCount() const { return audibleCount_; }
    // Sounding sources silenced by the limit after the last render.
    int culledCount() const { return culledCount_; }

    void render() override;

private:
    friend class AudioSource;
    friend class AudioListener;
    void attach(AudioSource* s);
    void detach(AudioSource* s);
    void addListener(AudioListener* l);
    void removeListener(AudioListener* l);

    World& world_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;  // enabled, in enable order
    float masterVolume_ = 1.0f;
    int audibleLimit_ = 0;
    int audibleCount_ = 0;
    int culledCount_ = 0;
    Vec3 listenerVelocity_;
    Vec3 lastListenerPosition_;
    bool listenerMotionValid_ = false;
    struct Pending {
        AudioSource* source;
        VoiceParams params;
        bool sounding;  // playing and above silence: competes for the limit
        bool culled;
    };
    std::vector<Pending> pending_;  // reused every frame
    std::vector<size_t> ranked_;
};

}  // namespace eng

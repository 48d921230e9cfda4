// A sound emitter on a scene object: plays its clip (flat or positional, looping or once) and any
// number of overlapping one-shots. Settings are plain fields, read every frame; play() applies
// them at once so a sound starts at the right volume.
//   auto* s = obj->addComponent<AudioSource>();
//   s->clip = clips.horn; s->spatialBlend = 1; s->playOnStart = false;  s->play();
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSpatial.h"
#include "engine/scene/Behaviour.h"

namespace eng {

class AudioSystem;

class AudioSource : public Behaviour {
public:
    AudioClipPtr clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback rate: 2 = an octave up and twice as fast (0..8)
    bool loop = false;
    bool playOnStart = true;     // plays the clip on its first frame and whenever re-enabled
    float spatialBlend = 0.0f;   // 0 flat (same everywhere), 1 fully positional
    float minDistance = 1.0f;    // metres heard at full volume
    float maxDistance = 500.0f;  // metres beyond which it is not heard (positional part)
    AudioRolloff rolloff = AudioRolloff::InverseDistance;
    bool mute = false;
    // Doppler shift of the positional part: 0 none, 1 as in real air (moving cars).
    float dopplerLevel = 0.0f;
    // When the audio system's limit on audible sources is reached, lower numbers are heard first
    // (0 most important, 255 least); equal priorities go by loudness at the listener.
    int priority = 128;

    AudioSource() = default;
    // Copies the settings only: a clone starts silent with voices of its own.
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    // Starts the clip from the beginning (restarts it when already playing). Nothing without a
    // clip or while disabled.
    void play();
    // Stops the clip and every one-shot.
    void stop();
    void pause();
    void unpause();
    // Plays another clip once over whatever this source plays, at volume × volumeScale, with this
    // source's position and pitch. Overlapping calls overlap (up to kMaxOneShots; then the oldest
    // is cut off).
    void playOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
    static constexpr int kMaxOneShots = 16;

    // The clip or a one-shot is sounding (a paused source is not playing).
    bool isPlaying() const;
    // Position in the clip in seconds (0 when stopped); setting it seeks the playing or paused clip.
    float time() const;
    void setTime(float seconds);

    SpatialSettings spatialSettings() const;
    // Whether the audio system silenced this source last frame to stay within its limit.
    bool culled() const { return culled_; }
    // World velocity measured from the source's motion between audio frames (m/s).
    Vec3 velocity() const { return velocity_; }

    void onFirstFrame() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioSystem;
    AudioSystem* system();
    // What the source sounds like this frame at the listener, Doppler included.
    VoiceParams computeParams(const Vec3& listenerPos, const Quat& listenerRot,
                              const Vec3& listenerVel) const;
    // Sends p to the voices (silenced when culled); unchanged values are not resent unless forced.
    void sendParams(const VoiceParams& p, bool culled, bool force = false);
    void trackMotion(float dt);
    void applyParamsNow();
    void reapOneShots();
    void releaseVoices();
    void dropVoices();    // the backend was replaced: its voices are gone
    void forgetSystem();  // the audio system itself is going away

    struct OneShot {
        VoiceId voice = 0;
        float scale = 1.0f;
    };
    AudioSystem* system_ = nullptr;
    VoiceId voice_ = 0;
    AudioClipPtr voiceClip_;  // the clip the voice holds
    VoiceParams sent_;        // what the voice was last given (unchanged settings are not resent)
    bool sentValid_ = false;
    bool culled_ = false;
    bool motionValid_ = false;
    Vec3 lastPosition_;
    Vec3 velocity_;
    std::vector<OneShot> oneShots_;
};

}  // namespace eng

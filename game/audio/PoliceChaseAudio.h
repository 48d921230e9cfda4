// What a chasing police car sounds like from afar and what its crew shouts: a near and a far siren
// cross-faded by the horizontal distance to the player, and chase lines now and then while the
// player is close. Without a clip its part is left out (the game leaves the near siren to
// PoliceSirenAudio and gives this one the far wail and the lines).
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/audio/VoiceLineSet.h"

namespace eng {
class AudioSource;
class SceneObject;
}  // namespace eng

namespace taxi {

class PoliceChaseAudio : public eng::Behaviour {
public:
    eng::AudioClipPtr sirenNearClip, sirenFarClip;
    float sirenNearDistance = 15.0f, sirenFarDistance = 60.0f;  // horizontal metres
    float sirenVolume = 1.0f;
    float sirenFadeSpeed = 5.0f;  // volume change per second
    VoiceLineSet chaseVoiceLines;
    float voiceLineMinInterval = 6.0f, voiceLineMaxInterval = 14.0f;
    float voiceLineMaxDistance = 30.0f;  // horizontal metres
    float voiceLineVolume = 1.0f;

    PoliceChaseAudio() = default;
    PoliceChaseAudio(const PoliceChaseAudio& o);

    eng::AudioSource* nearSource() const { return _near.get(); }
    eng::AudioSource* farSource() const { return _far.get(); }
    eng::AudioSource* voiceSource() const { return _voice.get(); }
    float voiceLineTimer() const { return _voiceTimer; }

    void onFirstFrame() override;
    void onFrame() override;

private:
    eng::AudioSource* makeSource(const char* name, const eng::AudioClipPtr& clip, bool loop);
    eng::SceneObject* player();

    eng::Ref<eng::AudioSource> _near, _far, _voice;
    eng::Ref<eng::SceneObject> _player;
    float _voiceTimer = 0.0f;
};

}  // namespace taxi

// The voice of a pedestrian or passenger: ambient murmurs while the player is near (with a quiet
// time shared by the whole crowd, so it does not all talk at once), cries when hurt or frightened,
// and a passenger's pickup, arrival and refusal lines.
#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"
#include "engine/scene/World.h"
#include "game/audio/VoiceLineSet.h"
#include "game/pedestrians/NpcVoiceLink.h"
#include "game/taxi/PassengerVoices.h"

namespace eng {
class AudioSource;
}

namespace taxi {

class NPCVoiceAudio : public NpcVoiceLink, public PassengerVoice {
public:
    // The quiet time after any ambient line, shared by every character of the world. Each
    // character in range of the player counts it down, so a crowd gets talking again sooner.
    struct SharedAmbientCooldown : eng::WorldSystem {
        float timer = 0.0f;
    };

    // --- designer settings ---
    VoiceLineSet ambientLines;
    float minAmbientInterval = 8.0f, maxAmbientInterval = 20.0f;
    float ambientHearRange = 12.0f;  // also the reach of the character's own voice
    float ambientVolume = 0.6f;
    float ambientChance = 0.5f;
    float globalAmbientCooldown = 4.0f;
    VoiceLineSet reactionLines;
    float reactionVolume = 0.9f, reactionCooldown = 1.5f;
    VoiceLineSet pickupLines;
    float pickupVolume = 1.0f;
    VoiceLineSet arrivalLines;
    float arrivalVolume = 1.0f;
    VoiceLineSet refusalLines;
    float refusalVolume = 0.9f, refusalCooldown = 3.0f;

    NPCVoiceAudio() = default;
    NPCVoiceAudio(const NPCVoiceAudio& o);

    void PlayReaction() override;
    // Passenger lines: heard at worldPosition (the car it sits in) or at the character; return the
    // chosen line's length in seconds, 0 when nothing was said.
    float PlayPickupVoice(std::optional<eng::Vec3> worldPosition = std::nullopt) override;
    float PlayArrivalVoice(std::optional<eng::Vec3> worldPosition = std::nullopt) override;
    void PlayRefusalVoice() override;

    // --- read-outs (tests) ---
    eng::AudioSource* voiceSource() const { return _source.get(); }
    float ambientTimer() const { return _ambientTimer; }
    float sharedCooldown() const;

    void onFirstFrame() override;
    void onFrame() override;

private:
    float playPassengerLine(const VoiceLineSet& set, float volume, std::optional<eng::Vec3> at);
    eng::SceneObject* findPlayer();

    eng::Ref<eng::AudioSource> _source;
    eng::Ref<eng::SceneObject> _player;
    float _playerSearchTimer = 0.0f;
    float _ambientTimer = 0.0f;
    float _reactionTimer = 0.0f;
    float _refusalTimer = 0.0f;
};

}  // namespace taxi

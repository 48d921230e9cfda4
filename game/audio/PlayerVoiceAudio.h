// The player character's voice: remarks on entering and leaving cars, crashes, crimes, being
// spotted, the chase and the arrest, and answers to passengers. One line at a time: a new line cuts
// the one before it off.
#pragma once

#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "game/audio/VoiceLineSet.h"
#include "game/player/PlayerVoiceLink.h"
#include "game/signals/GameSignals.h"
#include "game/taxi/PassengerVoices.h"

namespace eng {
class AudioSource;
}

namespace taxi {

class PlayerVoiceAudio : public PlayerVoiceLink, public PassengerReplyVoice {
public:
    // --- designer settings ---
    VoiceLineSet enterCarLines;
    float enterCarVolume = 1.0f;
    VoiceLineSet exitCarLines;
    float exitCarVolume = 1.0f;
    VoiceLineSet passengerPickupLines;
    float passengerPickupVolume = 1.0f;
    VoiceLineSet passengerDeliverLines;
    float passengerDeliverVolume = 1.0f;
    VoiceLineSet conversationEndLines;
    float conversationEndVolume = 0.9f, conversationEndDelay = 2.5f;
    VoiceLineSet policeSpottedLines;
    float policeSpottedVolume = 1.0f;
    VoiceLineSet crimeLines;
    float crimeVolume = 0.9f, crimeCooldown = 4.0f;
    VoiceLineSet chaseLines;
    float chaseVolume = 0.85f, minChaseInterval = 6.0f, maxChaseInterval = 14.0f;
    VoiceLineSet crashLines;
    float crashVolume = 1.0f, crashCooldown = 1.2f;
    VoiceLineSet arrestLines;
    float arrestVolume = 1.0f;

    PlayerVoiceAudio() = default;
    PlayerVoiceAudio(const PlayerVoiceAudio& o);

    void PlayEnterCarVoice() override;
    void PlayExitCarVoice() override;
    void PlayCrashVoice() override;
    void PlayArrestVoice() override;
    void PlayCrimeVoice();
    void PlayPassengerPickupVoice() override;
    // The deliver answer, then a farewell after conversationEndDelay (a new delivery restarts it).
    void PlayPassengerDeliverVoice() override;
    void OnWantedLevelChanged(int newLevel);

    // --- read-outs (tests) ---
    eng::AudioSource* voiceSource() const { return _source.get(); }
    // The clip of the line sounding now (or last), null before the first.
    eng::AudioClipPtr currentLine() const { return _current; }
    float chaseTimer() const { return _chaseTimer; }

    void onEnable() override;
    void onDisable() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    // Stops what the voice says and says a line of the set; whether a line was said.
    bool playLine(const VoiceLineSet& set, float volume);
    eng::Routine conversationEnd();

    eng::Ref<eng::AudioSource> _source;
    eng::AudioClipPtr _current;
    float _crimeTimer = 0.0f;
    float _crashTimer = 0.0f;
    float _chaseTimer = 0.0f;
    int _lastWantedLevel = 0;
    eng::RoutineHandle _pendingConversationEnd;
    SignalSubscriptions _subs;
};

}  // namespace taxi

// The player's lines on one flat voice.
#include "game/audio/PlayerVoiceAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioPriority.h"
#include "game/audio/AudioRandom.h"

namespace taxi {

// Sends all of the player's lines through playLine, which swaps the clip on one flat source, so
// the latest request wins. The Play methods serve direct requests, while wanted level changes
// arrive by a signal that is subscribed only while the component is enabled. The last level seen
// links that signal to onFrame, which keeps chase lines coming at random intervals while it is
// above zero. The farewell after a delivery waits in a routine and then uses playLine too. Copies
// take the settings, not the running state.
PlayerVoiceAudio::PlayerVoiceAudio(const PlayerVoiceAudio& o)
    : PlayerVoiceLink(o),
      enterCarLines(o.enterCarLines),
      enterCarVolume(o.enterCarVolume),
      exitCarLines(o.exitCarLines),
      exitCarVolume(o.exitCarVolume),
      passengerPickupLines(o.passengerPickupLines),
      passengerPickupVolume(o.passengerPickupVolume),
      passengerDeliverLines(o.passengerDeliverLines),
      passengerDeliverVolume(o.passengerDeliverVolume),
      conversationEndLines(o.conversationEndLines),
      conversationEndVolume(o.conversationEndVolume),
      conversationEndDelay(o.conversationEndDelay),
      policeSpottedLines(o.policeSpottedLines),
      policeSpottedVolume(o.policeSpottedVolume),
      crimeLines(o.crimeLines),
      crimeVolume(o.crimeVolume),
      crimeCooldown(o.crimeCooldown),
      chaseLines(o.chaseLines),
      chaseVolume(o.chaseVolume),
      minChaseInterval(o.minChaseInterval),
      maxChaseInterval(o.maxChaseInterval),
      crashLines(o.crashLines),
      crashVolume(o.crashVolume),
      crashCooldown(o.crashCooldown),
      arrestLines(o.arrestLines),
      arrestVolume(o.arrestVolume) {}

void PlayerVoiceAudio::onEnable() {
    _subs.add(GameSignals::of(world()).wantedLevelChanged,
              [this](int level) { OnWantedLevelChanged(level); });
}

// The callback captures a raw this, so the subscription must end here and not outlive the
// component.
void PlayerVoiceAudio::onDisable() { _subs.clear(); }

void PlayerVoiceAudio::onFirstFrame() {
    auto* s = object().addComponent<eng::AudioSource>();
    s->playOnStart = false;
    s->spatialBlend = 0.0f;
    s->priority = AudioPriority::kPlayerVoice;
    _source = s;
    _chaseTimer = AudioRandom::of(world()).range(minChaseInterval, maxChaseInterval);
}

bool PlayerVoiceAudio::playLine(const VoiceLineSet& set, float volume) {
    eng::AudioSource* s = _source.get();
    if (!s || set.empty()) return false;
    eng::AudioClipPtr clip = pickVoiceLine(set, AudioRandom::of(world()));
    if (!clip) return false;
    // Stopping comes after the checks above, so a set with nothing to say leaves the current line
    // sounding and returns false.
    s->stop();
    s->clip = clip;
    s->volume = volume;
    s->play();
    _current = clip;
    return true;
}

void PlayerVoiceAudio::onFrame() {
    const float dt = time().deltaTime;
    if (_crimeTimer > 0.0f) _crimeTimer -= dt;
    if (_crashTimer > 0.0f) _crashTimer -= dt;
    // At level zero the chase timer stands still, so the next chase starts with whatever wait was
    // left.
    if (_lastWantedLevel <= 0) return;
    _chaseTimer -= dt;
    if (_chaseTimer > 0.0f) return;
    playLine(chaseLines, chaseVolume);
    _chaseTimer = AudioRandom::of(world()).range(minChaseInterval, maxChaseInterval);
}

void PlayerVoiceAudio::OnWantedLevelChanged(int newLevel) {
    // From 0 to 2 gives the spotted line, from 2 to 3 a crime line if its cooldown is over; an
    // unchanged or falling level says nothing.
    if (newLevel > 0 && _lastWantedLevel == 0)
        playLine(policeSpottedLines, policeSpottedVolume);
    else if (newLevel > _lastWantedLevel)
        PlayCrimeVoice();
    // Stored last, because both comparisons above need the previous level.
    _lastWantedLevel = newLevel;
}

void PlayerVoiceAudio::PlayCrimeVoice() {
    if (_crimeTimer > 0.0f) return;
    // The cooldown is shared by direct calls and rising wanted levels, and starts only if a line
    // was really said.
    if (playLine(crimeLines, crimeVolume)) _crimeTimer = crimeCooldown;
}

void PlayerVoiceAudio::PlayCrashVoice() {
    if (_crashTimer > 0.0f) return;
    if (playLine(crashLines, crashVolume)) _crashTimer = crashCooldown;
}

void PlayerVoiceAudio::PlayArrestVoice() { playLine(arrestLines, arrestVolume); }
void PlayerVoiceAudio::PlayEnterCarVoice() { playLine(enterCarLines, enterCarVolume); }
void PlayerVoiceAudio::PlayExitCarVoice() { playLine(exitCarLines, exitCarVolume); }
void PlayerVoiceAudio::PlayPassengerPickupVoice() { playLine(passengerPickupLines, passengerPickupVolume); }

void PlayerVoiceAudio::PlayPassengerDeliverVoice() {
    playLine(passengerDeliverLines, passengerDeliverVolume);
    // Deliveries at 0 and 1 seconds therefore give one farewell, at 3.5 seconds with the default
    // delay, not two.
    stopRoutine(_pendingConversationEnd);
    _pendingConversationEnd = startRoutine(conversationEnd());
}

eng::Routine PlayerVoiceAudio::conversationEnd() {
    // Counted from the start of the deliver line, not its end: a delay shorter than that line
    // makes the farewell cut it off.
    co_await eng::WaitSeconds{conversationEndDelay};
    playLine(conversationEndLines, conversationEndVolume);
}

}  // namespace taxi

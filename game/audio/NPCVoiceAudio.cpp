// Ambient, reaction and passenger lines of one character.
#include "game/audio/NPCVoiceAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioPriority.h"
#include "game/audio/AudioRandom.h"
#include "game/audio/SoundManager.h"

namespace taxi {

// Speaks a character's lines by two routes: ambient, reaction and refusal lines sound from a
// spatial source added in the first frame, while pickup and arrival lines prefer the
// SoundManager's pool and fall back to that source. onFrame counts down the timers that hold lines
// back, and a cooldown starts only once a clip has been played. The ambient pause is a single
// value per world, which characters near the player both read and write. Copies take the settings
// only and start with their own source, player reference and timers.
NPCVoiceAudio::NPCVoiceAudio(const NPCVoiceAudio& o)
    : NpcVoiceLink(o),
      ambientLines(o.ambientLines),
      minAmbientInterval(o.minAmbientInterval),
      maxAmbientInterval(o.maxAmbientInterval),
      ambientHearRange(o.ambientHearRange),
      ambientVolume(o.ambientVolume),
      ambientChance(o.ambientChance),
      globalAmbientCooldown(o.globalAmbientCooldown),
      reactionLines(o.reactionLines),
      reactionVolume(o.reactionVolume),
      reactionCooldown(o.reactionCooldown),
      pickupLines(o.pickupLines),
      pickupVolume(o.pickupVolume),
      arrivalLines(o.arrivalLines),
      arrivalVolume(o.arrivalVolume),
      refusalLines(o.refusalLines),
      refusalVolume(o.refusalVolume),
      refusalCooldown(o.refusalCooldown) {}

float NPCVoiceAudio::sharedCooldown() const { return world().system<SharedAmbientCooldown>().timer; }

eng::SceneObject* NPCVoiceAudio::findPlayer() {
    if (eng::SceneObject* p = _player.get()) return p;
    // A tag search walks the scene: not every frame for every character while there is no player.
    if (_playerSearchTimer > 0.0f) return nullptr;
    // Set before the search, so a failed one is also followed by a second without searching.
    _playerSearchTimer = 1.0f;
    _player = world().findWithTag("Player");
    return _player.get();
}

void NPCVoiceAudio::onFirstFrame() {
    auto* s = object().addComponent<eng::AudioSource>();
    s->playOnStart = false;
    s->spatialBlend = 1.0f;
    s->minDistance = 3.0f;
    s->maxDistance = ambientHearRange;
    s->priority = AudioPriority::kVoice;
    _source = s;
    // Fills the reference early; if there is no player yet, this also starts the one-second wait
    // before onFrame searches again.
    findPlayer();
    // The first wait is random too, so characters created together do not all murmur at the same
    // moment.
    _ambientTimer = AudioRandom::of(world()).range(minAmbientInterval, maxAmbientInterval);
}

void NPCVoiceAudio::onFrame() {
    const float dt = time().deltaTime;
    // These run before the early returns below, so cooldowns expire even when the player is far
    // away or there are no ambient lines.
    if (_reactionTimer > 0.0f) _reactionTimer -= dt;
    if (_refusalTimer > 0.0f) _refusalTimer -= dt;
    if (_playerSearchTimer > 0.0f) _playerSearchTimer -= dt;
    if (ambientLines.empty()) return;
    eng::SceneObject* player = findPlayer();
    // Out of range, both ambient timers stand still as far as this character goes, and its wait
    // resumes where it stopped.
    if (!player || (player->position() - object().position()).length() > ambientHearRange) return;

    float& shared = world().system<SharedAmbientCooldown>().timer;
    _ambientTimer -= dt;
    // With the default 4 seconds, five talkative characters in range use up the pause in about 0.8
    // seconds.
    if (shared > 0.0f) shared -= dt;
    if (_ambientTimer > 0.0f) return;
    // Drawn before the checks below, so an attempt lost to the shared pause or to chance costs a
    // whole new interval.
    _ambientTimer = AudioRandom::of(world()).range(minAmbientInterval, maxAmbientInterval);
    if (shared > 0.0f || AudioRandom::of(world()).value() > ambientChance) return;
    eng::AudioSource* s = _source.get();
    eng::AudioClipPtr clip = pickVoiceLine(ambientLines, AudioRandom::of(world()));
    if (!s || !clip) return;
    s->playOneShot(clip, ambientVolume);
    shared = globalAmbientCooldown;
}

void NPCVoiceAudio::PlayReaction() {
    if (_reactionTimer > 0.0f || reactionLines.empty()) return;
    eng::AudioSource* s = _source.get();
    eng::AudioClipPtr clip = pickVoiceLine(reactionLines, AudioRandom::of(world()));
    // Returning here leaves the cooldown unset, so the next call may try again at once.
    if (!s || !clip) return;
    s->playOneShot(clip, reactionVolume);
    _reactionTimer = reactionCooldown;
}

void NPCVoiceAudio::PlayRefusalVoice() {
    if (_refusalTimer > 0.0f || refusalLines.empty()) return;
    eng::AudioSource* s = _source.get();
    eng::AudioClipPtr clip = pickVoiceLine(refusalLines, AudioRandom::of(world()));
    if (!s || !clip) return;
    s->playOneShot(clip, refusalVolume);
    _refusalTimer = refusalCooldown;
}

float NPCVoiceAudio::PlayPickupVoice(std::optional<eng::Vec3> at) {
    return playPassengerLine(pickupLines, pickupVolume, at);
}
float NPCVoiceAudio::PlayArrivalVoice(std::optional<eng::Vec3> at) {
    return playPassengerLine(arrivalLines, arrivalVolume, at);
}

float NPCVoiceAudio::playPassengerLine(const VoiceLineSet& set, float volume, std::optional<eng::Vec3> at) {
    eng::AudioClipPtr clip = pickVoiceLine(set, AudioRandom::of(world()));
    if (!clip) return 0.0f;
    // A pool voice can be placed at the car and follows the effects volume; the character's own
    // source sounds from the character.
    if (SoundManager* sm = SoundManager::Instance.get())
        sm->PlayOneShotClip(clip, at.value_or(object().position()), volume, 1.0f);
    else if (eng::AudioSource* s = _source.get())
        s->playOneShot(clip, volume);
    return clip->length();
}

}  // namespace taxi

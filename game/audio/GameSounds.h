// Every sound of the game, synthesized (no sound files ship): the music loops and effects behind
// each SoundManager::SoundType, and the engine, screech, horn, siren and crash sounds of the cars.
// Shared by the whole run. Each clip is synthesized the first time something needs its samples, so
// a silent run makes only what it plays one-shot; with real output prepareInBackground() makes
// them all on a worker, the music first, before they are played.
//   soundManager->sounds = GameSounds::shared().soundEntries();
#pragma once

#include <array>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/audio/SoundManager.h"

namespace taxi {

class GameSounds {
public:
    static constexpr int kSampleRate = 32000;

    // The clips exist at once; their samples are made when first needed.
    static const GameSounds& shared();
    static GameSounds make(int sampleRate = kSampleRate);
    // Starts a worker that makes every clip of shared() in turn (the music first); once per run.
    void prepareInBackground() const;
    std::vector<eng::AudioClipPtr> allClips() const;

    eng::AudioClipPtr clipFor(SoundManager::SoundType type) const;
    // One entry per sound type, with the volume that balances it against the others.
    std::vector<SoundManager::SoundEntry> soundEntries() const;
    static float entryVolume(SoundManager::SoundType type);

    // Car sounds: seamless loops except the horn and the crashes.
    eng::AudioClipPtr engineIdle;
    eng::AudioClipPtr engineGas;
    eng::AudioClipPtr engineHighRev;
    eng::AudioClipPtr brakeScreech;
    eng::AudioClipPtr horn;
    eng::AudioClipPtr siren;
    eng::AudioClipPtr sirenFar;  // the same wail blocks away: dull, with an echo off the buildings
    std::vector<eng::AudioClipPtr> crashes;
    eng::AudioClipPtr gunShot;  // the player's pistol

private:
    std::array<eng::AudioClipPtr, SoundManager::kSoundTypeCount> byType_;
};

}  // namespace taxi

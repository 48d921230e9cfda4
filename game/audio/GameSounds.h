// Every sound of the game, synthesized at start-up (no sound files ship): the music loops and
// effects behind each SoundManager::SoundType, and the engine, screech, horn, siren and crash
// sounds of the cars. Made once per run and shared.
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

    // Built on first use (a fraction of a second), then kept for the run.
    static const GameSounds& shared();
    static GameSounds make(int sampleRate = kSampleRate);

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

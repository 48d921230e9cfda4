// Who is heard first when the audio system's limit on audible sources is reached (lower first):
// music and the player's own voice, his car, sirens, crashes and interface effects, other voices,
// then traffic by loudness.
#pragma once

namespace taxi::AudioPriority {

inline constexpr int kMusic = 0;
inline constexpr int kPlayerVoice = 0;
inline constexpr int kOwnCar = 10;
inline constexpr int kSiren = 20;
inline constexpr int kCrash = 30;
inline constexpr int kEffect = 40;
inline constexpr int kVoice = 60;
inline constexpr int kTraffic = 128;

// Sources heard at once in the game: music, the own car's layers, a siren or two, a voice and the
// layers of the six or so nearest traffic cars; few enough that a jam of engines stays readable.
inline constexpr int kGameAudibleLimit = 16;

}  // namespace taxi::AudioPriority

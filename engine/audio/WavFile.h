// Reading and writing RIFF WAVE files: 16-bit PCM clips in (voice lines rendered by a speech
// synthesizer), float mixes out (recordings of what the game sounds like).
//   std::string err; AudioClipPtr c = wav::readClip(path, "Hello", err);
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng::wav {

// A 16-bit or 8-bit PCM file as a mono clip (channels are averaged). Null with the reason in
// error when the file is missing, truncated or in another format.
AudioClipPtr readClip(const std::string& path, const std::string& name, std::string& error);

// Interleaved float samples (nominally -1..1, clipped beyond) as 16-bit PCM.
bool writeFloats(const std::string& path, const std::vector<float>& interleaved, int channels,
                 int sampleRate);

// A clip as it is stored: mono 16-bit PCM at its own rate.
bool writeClip(const std::string& path, const AudioClip& clip);

}  // namespace eng::wav

// A set of voice clips to pick from at random; an empty slot in the set means "say nothing".
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Random.h"

namespace taxi {

using VoiceLineSet = std::vector<eng::AudioClipPtr>;

// One clip of the set, every index equally likely; null for an empty set or an empty slot.
inline eng::AudioClipPtr pickVoiceLine(const VoiceLineSet& set, eng::Random& random) {
    if (set.empty()) return nullptr;
    return set[static_cast<size_t>(random.range(0, static_cast<int>(set.size())))];
}

}  // namespace taxi

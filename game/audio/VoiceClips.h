// The voice lines of every speaking role, in Persian: rendered by espeak-ng when the game is built
// (into the build folder's voices/, listed in its index.tsv) and loaded once per run. A role with
// no rendered line gets a few synthesized murmurs instead, and the log says so once.
//   for (const AudioClipPtr& c : VoiceClips::shared().lines(VoiceRole::PlayerCrash)) ...
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace taxi {

enum class VoiceRole {
    PedestrianAmbient,
    PedestrianReaction,
    PassengerPickup,
    PassengerArrival,
    PassengerRefusal,
    PlayerEnterCar,
    PlayerExitCar,
    PlayerPassengerPickup,
    PlayerPassengerDeliver,
    PlayerConversationEnd,
    PlayerPoliceSpotted,
    PlayerCrime,
    PlayerChase,
    PlayerCrash,
    PlayerArrest,
    PoliceChase,
    Count
};

class VoiceClips {
public:
    static constexpr int kRoleCount = static_cast<int>(VoiceRole::Count);
    // The name of a role in the lines file ("player.crash").
    static const char* roleName(VoiceRole r);

    // Loaded from the folder the build rendered into, on first use.
    static const VoiceClips& shared();
    // Loads the index of a folder; roles it lacks are filled with murmurs.
    static VoiceClips load(const std::string& folder);
    // The folder the build renders into.
    static std::string defaultFolder();

    const std::vector<eng::AudioClipPtr>& lines(VoiceRole r) const { return lines_[static_cast<size_t>(r)]; }
    // Roles that got murmurs because no line of theirs was rendered.
    int murmurRoles() const { return murmurRoles_; }
    int renderedLines() const { return renderedLines_; }

    // A few syllables of wordless speech, repeatable for a seed (the stand-in line).
    static eng::AudioClipPtr murmur(uint32_t seed, float basePitchHz, int rate);

private:
    std::array<std::vector<eng::AudioClipPtr>, kRoleCount> lines_;
    int murmurRoles_ = 0;
    int renderedLines_ = 0;
};

}  // namespace taxi

// Voice line loading from the build's voices/ folder, with murmurs for what is missing.
#include "game/audio/VoiceClips.h"

#include <fstream>
#include <sstream>

#include "engine/audio/Synth.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#ifndef TAXI_VOICE_DIR
// Used when the build defines no folder of its own; being relative, it is looked up from the
// working directory of the running game.
#define TAXI_VOICE_DIR "voices"
#endif

namespace taxi {

namespace {
// Indexed by the integer value of VoiceRole, so the order must follow the enum. The assert below
// catches a missing or extra name, but not two swapped ones.
constexpr const char* kRoleNames[] = {
    "pedestrian.ambient",     "pedestrian.reaction",    "passenger.pickup",
    "passenger.arrival",      "passenger.refusal",      "player.enterCar",
    "player.exitCar",         "player.passengerPickup", "player.passengerDeliver",
    "player.conversationEnd", "player.policeSpotted",   "player.crime",
    "player.chase",           "player.crash",           "player.arrest",
    "police.chase",
};
static_assert(sizeof(kRoleNames) / sizeof(kRoleNames[0]) == VoiceClips::kRoleCount);

int roleIndex(const std::string& name) {
    for (int i = 0; i < VoiceClips::kRoleCount; ++i)
        if (name == kRoleNames[i]) return i;
    return -1;
}

// Speaking pitch of each role's stand-in: the player and police lower, passengers higher.
float murmurPitch(int role) {
    // rfind with start 0 matches only at the beginning of the name, so it tests a prefix.
    // Pedestrian roles match none of the three and get the last value.
    const std::string n = kRoleNames[role];
    if (n.rfind("player.", 0) == 0) return 115.0f;
    if (n.rfind("police.", 0) == 0) return 100.0f;
    if (n.rfind("passenger.", 0) == 0) return 190.0f;
    return 150.0f;
}
}  // namespace

// VoiceRole::Count, or an out-of-range cast, gives "?" instead of reading past the table.
const char* VoiceClips::roleName(VoiceRole r) {
    auto i = static_cast<int>(r);
    return i >= 0 && i < kRoleCount ? kRoleNames[i] : "?";
}

std::string VoiceClips::defaultFolder() { return TAXI_VOICE_DIR; }

// The local static is filled once, on the first call, and the reference stays valid until the
// program exits; files changed later are not picked up.
const VoiceClips& VoiceClips::shared() {
    static const VoiceClips clips = load(defaultFolder());
    return clips;
}

// Two passes: the index fills the roles it names, then each role still empty gets three murmurs.
// With no index the first pass is skipped, so every role ends up with clips either way.
VoiceClips VoiceClips::load(const std::string& folder) {
    VoiceClips v;
    std::ifstream index(folder + "/index.tsv");
    std::string line;
    while (index && std::getline(index, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        int role = roleIndex(line.substr(0, tab));
        std::string file = line.substr(tab + 1);
        // Only plain names inside the folder: the index is a build product, but never a path out.
        if (role < 0 || file.empty() || file.find('/') != std::string::npos ||
            file.find("..") != std::string::npos)
            continue;
        std::string error;
        // An unreadable file costs only its own line; if it was the role's only one, the murmurs
        // below step in.
        eng::AudioClipPtr clip = eng::wav::readClip(folder + "/" + file, file, error);
        if (!clip) {
            eng::log::warning("VoiceClips: " + error);
            continue;
        }
        v.lines_[static_cast<size_t>(role)].push_back(std::move(clip));
        ++v.renderedLines_;
    }
    for (int r = 0; r < kRoleCount; ++r) {
        auto& set = v.lines_[static_cast<size_t>(r)];
        if (!set.empty()) continue;
        ++v.murmurRoles_;
        // Seeds step by 7 per role and only 3 are used, so no two roles share one: role 2 gets 15
        // to 17, role 3 gets 22 to 24.
        for (uint32_t k = 0; k < 3; ++k)
            set.push_back(murmur(static_cast<uint32_t>(r) * 7u + k + 1u, murmurPitch(r), 22050));
    }
    if (v.murmurRoles_ > 0)
        eng::log::warning("VoiceClips: No voice lines rendered for " + std::to_string(v.murmurRoles_) +
                          " of " + std::to_string(kRoleCount) + " roles in " + folder +
                          " (espeak-ng missing when the game was built?); a synthesized murmur stands in");
    return v;
}

eng::AudioClipPtr VoiceClips::murmur(uint32_t seed, float basePitchHz, int rate) {
    using namespace eng::synth;
    // All variation comes from this generator, so adding, removing or reordering a draw changes
    // the sound of existing seeds.
    eng::Random r(seed);
    // Vowel formants (F1, F2) of a, e, i, o, u.
    const float formants[5][2] = {{750, 1200}, {500, 1800}, {300, 2300}, {500, 900}, {350, 800}};
    // The upper bound is exclusive, as with the five formant rows below: 3 to 6 syllables.
    const int syllables = r.range(3, 7);
    Samples out;
    float at = 0.02f;
    for (int i = 0; i < syllables; ++i) {
        const float len = r.range(0.12f, 0.22f);
        const float f0 = basePitchHz * r.range(0.9f, 1.15f);
        Samples voice = glide(f0, f0 * r.range(0.85f, 1.0f), len, Wave::Saw, 0.8f, rate);
        const float* f = formants[r.range(0, 5)];
        // Each formant filters its own copy of the voice, and the two are then summed; filtering
        // one buffer twice would keep only what both bands pass.
        Samples low = voice, high = voice;
        bandPass(low, f[0], 4.0f, rate);
        bandPass(high, f[1], 6.0f, rate);
        Samples syllable = low;
        mix(syllable, high, 0.0f, 0.6f, rate);
        envelope(syllable, Envelope{0.02f, 0.05f, 0.8f, 0.05f}, rate);
        mix(out, syllable, at, 1.0f, rate);
        at += len + r.range(0.06f, 0.14f);  // a breath between syllables
    }
    mix(out, silence(0.05f, rate), at, 1.0f, rate);
    normalize(out, 0.6f);
    return toClip("Murmur" + std::to_string(seed), out, rate);
}

}  // namespace taxi

// Voice lines: rendered Persian lines are loaded from the build's folder; a folder without them
// gives every role murmurs and one log line; the index never reaches outside its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "game/audio/VoiceClips.h"
#include "tests/support/TempFolder.h"

using taxi::VoiceClips;
using taxi::VoiceRole;

// Checks VoiceClips from three sides: loading a small hand-written index from a temporary folder,
// generating a murmur directly, and using the shared clips that go with the build's own folder.
// The first two tests make their own input, while the last depends on what the build left behind
// and reads the index's first line to decide which outcome to demand.
TEST(VoiceClips, LinesListedInTheIndexAreLoadedAndMissingRolesGetMurmurs) {
    testutil::TempFolder dir;
    // 22050 equal samples written as mono at 22050 Hz last exactly one second, the length expected
    // after loading.
    std::vector<float> tone(22050, 0.2f);
    ASSERT_TRUE(eng::wav::writeFloats(dir.file("player.crash_0.wav"), tone, 1, 22050));
    ASSERT_TRUE(eng::wav::writeFloats(dir.file("outside.wav"), tone, 1, 22050));
    // The temporary stream closes at the end of this statement, so the index is complete on disk
    // before load reads it.
    std::ofstream(dir.file("index.tsv")) << "# test\n"
                                         << "player.crash\tplayer.crash_0.wav\n"
                                         << "player.crash\t../outside.wav\n"      // never outside
                                         << "player.crash\tmissing.wav\n"         // logged, skipped
                                         << "no.such.role\tplayer.crash_0.wav\n"  // ignored
                                         << "garbage line\n";
    // Must exist before load runs, or the messages checked below would be missed.
    eng::LogCapture log;
    VoiceClips v = VoiceClips::load(dir.path());
    // Fatal on a mismatch, because the next check indexes element 0.
    ASSERT_EQ(v.lines(VoiceRole::PlayerCrash).size(), 1u);
    EXPECT_FLOAT_EQ(v.lines(VoiceRole::PlayerCrash)[0]->length(), 1.0f);
    EXPECT_EQ(v.renderedLines(), 1);
    EXPECT_EQ(v.murmurRoles(), VoiceClips::kRoleCount - 1);
    EXPECT_TRUE(log.containsSubstring("missing.wav"));
    // The text spells out 15 of 16, so a change in the number of roles has to be made here too.
    EXPECT_EQ(log.count("VoiceClips: No voice lines rendered for 15 of 16 roles in " + dir.path() +
                        " (espeak-ng missing when the game was built?); a synthesized murmur stands in"),
              1);
    for (int r = 0; r < VoiceClips::kRoleCount; ++r) EXPECT_FALSE(v.lines(static_cast<VoiceRole>(r)).empty());
}

TEST(VoiceClips, AMurmurSoundsLikeSpeechNotLikeATone) {
    eng::AudioClipPtr m = VoiceClips::murmur(3, 150, 22050);
    ASSERT_TRUE(m);
    EXPECT_GT(m->length(), 0.4f);
    EXPECT_LT(m->length(), 2.0f);
    // Syllables: the level rises and falls several times over the line (windows of 20 ms).
    const auto& s = m->samples();
    const size_t w = 441;
    std::vector<double> level;
    for (size_t at = 0; at + w <= s.size(); at += w) {
        double sum = 0;
        for (size_t i = at; i < at + w; ++i) sum += static_cast<double>(s[i]) * s[i];
        level.push_back(std::sqrt(sum / w));
    }
    const double top = *std::max_element(level.begin(), level.end());
    int bursts = 0;
    bool loud = false;
    for (double r : level) {
        // Two thresholds keep a wobble inside one syllable from counting twice: levels of 0.6,
        // 0.4, 0.7, 0.1 and 0.8 of the top give two bursts, since only 0.1 ends the first.
        if (!loud && r > 0.5 * top) {
            ++bursts;
            loud = true;
        } else if (loud && r < 0.2 * top) {
            loud = false;
        }
    }
    int peak = 0;
    // A sample of -32768 becomes 32768 as an int, so clipping at either end fails the limit below.
    for (int16_t x : s) peak = std::max(peak, std::abs(static_cast<int>(x)));
    EXPECT_GE(bursts, 3);
    EXPECT_LT(peak, 32767);
    EXPECT_EQ(VoiceClips::murmur(3, 150, 22050)->samples(), s);  // repeatable
}

TEST(VoiceClips, TheBuildRenderedEveryRoleWhenEspeakWasThere) {
    std::ifstream index(VoiceClips::defaultFolder() + "/index.tsv");
    ASSERT_TRUE(index) << "the build renders the voice index";
    std::string first;
    std::getline(index, first);
    const VoiceClips& v = VoiceClips::shared();
    if (first.find("not found") != std::string::npos) {
        EXPECT_EQ(v.murmurRoles(), VoiceClips::kRoleCount);
    } else {
        EXPECT_EQ(v.murmurRoles(), 0);
        // A total over all roles, not a minimum for each one.
        EXPECT_GE(v.renderedLines(), 2 * VoiceClips::kRoleCount);
        for (const eng::AudioClipPtr& c : v.lines(VoiceRole::PlayerEnterCar)) {
            EXPECT_GT(c->length(), 0.2f);
            EXPECT_LT(c->length(), 4.0f);
        }
    }
}

// The synthesized game sounds: one for every sound type, audible, in range, loops seamless.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/audio/GameSounds.h"

using namespace eng;
using taxi::GameSounds;
using taxi::SoundManager;
using Type = SoundManager::SoundType;

namespace {
// Squares are summed as doubles, so long clips cannot overflow. The result is a share of full
// scale: a full-scale sine gives about 0.71. An empty clip gives 0, because the divisor is at
// least 1.
float rmsOf(const AudioClip& c) {
    double sum = 0;
    for (int16_t s : c.samples()) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / std::max<size_t>(1, c.samples().size())) / 32767.0);
}

// The jump from the last sample to the first against the typical step before it: a loop that
// clicks at every repeat has a jump far above its steps.
float seamRatio(const AudioClip& c) {
    const auto& s = c.samples();
    double step = 0;
    // Averages the 199 steps between the last 200 samples. The index is unsigned, so the clip must
    // hold at least 200 samples.
    for (size_t i = s.size() - 200; i + 1 < s.size(); ++i) step += std::abs(s[i + 1] - s[i]);
    step /= 199;
    // The floor of 1 keeps a flat ending from dividing by zero. A jump of 30 against steps of 10
    // gives 3, below the limit of 6 used by the tests.
    return static_cast<float>(std::abs(s.front() - s.back()) / std::max(step, 1.0));
}
}  // namespace

TEST(GameSounds, EverySoundTypeHasAnAudibleClipOfAFittingLength) {
    const GameSounds& g = GameSounds::shared();
    std::vector<SoundManager::SoundEntry> entries = g.soundEntries();
    ASSERT_EQ(entries.size(), static_cast<size_t>(SoundManager::kSoundTypeCount));
    for (int i = 0; i < SoundManager::kSoundTypeCount; ++i) {
        auto t = static_cast<Type>(i);
        SCOPED_TRACE(SoundManager::soundTypeName(t));
        AudioClipPtr c = g.clipFor(t);
        ASSERT_TRUE(c);
        // Entries must come in enum order: entry i holds type i.
        EXPECT_EQ(entries[static_cast<size_t>(i)].type, t);
        EXPECT_EQ(entries[static_cast<size_t>(i)].clip, c);
        EXPECT_GT(entries[static_cast<size_t>(i)].volume, 0.0f);
        EXPECT_LE(entries[static_cast<size_t>(i)].volume, 1.0f);
        EXPECT_EQ(c->sampleRate(), GameSounds::kSampleRate);
        EXPECT_GT(rmsOf(*c), 0.05f);
        bool music = t == Type::MenuMusic || t == Type::GameplayMusic || t == Type::ChaseMusic;
        if (music) {
            EXPECT_GT(c->length(), 5.0f);
            EXPECT_LT(seamRatio(*c), 6.0f);
        } else {
            EXPECT_LT(c->length(), 2.0f);
            EXPECT_GT(c->length(), 0.03f);
        }
        int peak = 0;
        for (int16_t s : c->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        // Widening to int before abs lets -32768 count as a peak of 32768, so a clip that touches
        // either end of the range fails.
        EXPECT_LT(peak, 32767) << "clipped";
    }
}

TEST(GameSounds, CarLoopsAreSeamlessAndTheOneShotsEndQuietly) {
    const GameSounds& g = GameSounds::shared();
    for (const AudioClipPtr& c :
         {g.engineIdle, g.engineGas, g.engineHighRev, g.brakeScreech, g.siren, g.sirenFar}) {
        ASSERT_TRUE(c);
        SCOPED_TRACE(c->name());
        EXPECT_GE(c->length(), 1.0f);
        EXPECT_GT(rmsOf(*c), 0.1f);
        EXPECT_LT(seamRatio(*c), 6.0f);
    }
    // Must stop the test here, since the next loop indexes the three crashes directly.
    ASSERT_EQ(g.crashes.size(), 3u);
    for (const AudioClipPtr& c : {g.horn, g.crashes[0], g.crashes[1], g.crashes[2]}) {
        ASSERT_TRUE(c);
        SCOPED_TRACE(c->name());
        EXPECT_LT(std::abs(c->samples().back()), 100);  // no click at the end
        // The start may be louder than the end: 2000 is about 6 % of full scale, 100 about 0.3 %.
        EXPECT_LT(std::abs(c->samples().front()), 2000);
    }
    // Made once per run.
    EXPECT_EQ(&GameSounds::shared(), &g);
}

// WAVE files: a written mix reads back as the same samples; broken files are refused with a reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/audio/WavFile.h"
#include "tests/support/TempFolder.h"

using namespace eng;

TEST(WavFile, AWrittenMixReadsBackAsMonoClip) {
    testutil::TempFolder dir;
    const std::string path = dir.path() + "/mix.wav";
    // Stereo frames (left, right): the clip holds their average.
    std::vector<float> stereo = {0.5f, 0.5f, -0.25f, 0.25f, 2.0f, 2.0f, -1.0f, -1.0f};
    ASSERT_TRUE(wav::writeFloats(path, stereo, 2, 22050));
    std::string error;
    AudioClipPtr c = wav::readClip(path, "mix", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->sampleRate(), 22050);
    ASSERT_EQ(c->sampleCount(), 4);
    EXPECT_NEAR(c->samples()[0], 16384, 1);
    EXPECT_NEAR(c->samples()[1], 0, 1);
    EXPECT_EQ(c->samples()[2], 32767);  // clipped, not wrapped
    EXPECT_EQ(c->samples()[3], -32767);
}

TEST(WavFile, BrokenFilesAreRefusedWithAReason) {
    testutil::TempFolder dir;
    std::vector<float> mono(100, 0.1f);
    const std::string good = dir.path() + "/good.wav";
    ASSERT_TRUE(wav::writeFloats(good, mono, 1, 16000));
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::string content;
    };
    std::string notPcm = bytes;
    notPcm[20] = 3;  // format tag: float
    const Case cases[] = {
        {"empty", ""},
        {"not a WAVE file", "hello, this is text and not sound at all"},
        {"header only", bytes.substr(0, 30)},
        {"not plain PCM", notPcm},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/bad.wav";
        std::ofstream(path, std::ios::binary) << c.content;
        std::string error;
        EXPECT_FALSE(wav::readClip(path, "bad", error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_FALSE(wav::readClip(dir.path() + "/missing.wav", "x", error));
    // Cut short inside the data: what is there is kept.
    std::ofstream(dir.path() + "/short.wav", std::ios::binary) << bytes.substr(0, 44 + 100);
    AudioClipPtr c = wav::readClip(dir.path() + "/short.wav", "short", error);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->sampleCount(), 50);
}

// Mip levels made on the CPU: halved sizes down to 1x1, each texel the rounded mean of the 2x2
// above it, a thin picture averaged along its long side only.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/MipChain.h"

namespace eng {
namespace {

std::vector<uint8_t> grey(const std::vector<int>& values) {
    std::vector<uint8_t> out;
    for (int v : values)
        for (int c = 0; c < 3; ++c) out.push_back(static_cast<uint8_t>(v));
    for (size_t i = 0; i < values.size(); ++i) out.insert(out.begin() + static_cast<long>(i * 4 + 3), 255);
    return out;
}

TEST(MipChain, HalvesToOneTexelAveragingEachSquare) {
    struct Case {
        int w, h;
        std::vector<int> texels;               // grey values, rows top first
        std::vector<std::vector<int>> levels;  // grey values of each level below
    };
    const Case cases[] = {
        {2, 2, {0, 10, 20, 31}, {{15}}},  // 61 / 4 = 15.25
        {2, 2, {0, 0, 1, 1}, {{1}}},      // 0.5 rounds up
        {4, 2, {0, 4, 8, 12, 16, 20, 24, 28}, {{10, 18}, {14}}},
        {3, 3, {0, 10, 99, 20, 30, 99, 99, 99, 99}, {{15}}},  // the odd row and column are left out
        {1, 4, {0, 40, 80, 120}, {{20, 100}, {60}}},          // a column averages down its length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::vector<uint8_t> px = grey(c.texels);
        const std::vector<MipLevel> levels = mipChain(c.w, c.h, px.data());
        ASSERT_EQ(levels.size(), c.levels.size());
        for (size_t i = 0; i < levels.size(); ++i) {
            const std::vector<uint8_t> want = grey(c.levels[i]);
            EXPECT_EQ(levels[i].width * levels[i].height, static_cast<int>(c.levels[i].size()));
            EXPECT_EQ(levels[i].rgba, want) << "level " << i + 1;
        }
    }
    // 256 x 16: eight levels down to 1 x 1.
    std::vector<uint8_t> big(256 * 16 * 4, 200);
    const auto levels = mipChain(256, 16, big.data());
    ASSERT_EQ(levels.size(), 8u);
    EXPECT_EQ(levels[3].width, 16);
    EXPECT_EQ(levels[3].height, 1);
    EXPECT_EQ(levels.back().width, 1);
    EXPECT_EQ(levels.back().rgba, std::vector<uint8_t>(4, 200));
    EXPECT_TRUE(mipChain(0, 4, big.data()).empty());
}

}  // namespace
}  // namespace eng

// The smaller pictures of a texture for sampling at a distance, made on the CPU: each level half
// the last one's size (at least 1) by averaging 2x2 texels, down to 1x1. A GPU driver can do this
// too, but a software one compiles code for it on first use (a tenth of a second on llvmpipe,
// inside whatever frame first makes a surface texture).
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

struct MipLevel {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Levels 1, 2, ... of a width x height rgba picture (level 0 is the picture itself).
std::vector<MipLevel> mipChain(int width, int height, const uint8_t* rgba);

}  // namespace eng

// 2x2 box filter, rounding to nearest; an odd last row or column is left out of the level below.
#include "engine/render/MipChain.h"

#include <algorithm>

namespace eng {

// Builds the chain level by level, each computed from the one before rather than from the full
// picture. Sizes halve rounding down but stay at least 1, so 5x3 gives 2x1 and then 1x1; null or
// empty input and a 1x1 picture give no levels.
std::vector<MipLevel> mipChain(int width, int height, const uint8_t* rgba) {
    std::vector<MipLevel> out;
    if (!rgba || width <= 0 || height <= 0) return out;
    const uint8_t* src = rgba;
    int w = width, h = height;
    while (w > 1 || h > 1) {
        MipLevel m;
        m.width = std::max(1, w / 2);
        m.height = std::max(1, h / 2);
        m.rgba.resize(static_cast<size_t>(m.width) * m.height * 4);
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                // The clamp matters once one side has shrunk to 1: both samples then fall on the
                // same row or column.
                const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int sx, int sy) { return static_cast<int>(src[(sy * w + sx) * 4 + c]); };
                    const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                    m.rgba[(static_cast<size_t>(y) * m.width + x) * 4 + c] =
                        static_cast<uint8_t>((sum + 2) / 4);
                }
            }
        out.push_back(std::move(m));
        // The next level reads from this pixel buffer, which stays put when out grows because
        // moving a vector keeps its storage.
        src = out.back().rgba.data();
        w = out.back().width;
        h = out.back().height;
    }
    return out;
}

}  // namespace eng

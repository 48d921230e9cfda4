// The facade picture, drawn texel by texel from the cell measures.
#include "game/world/city/FacadePattern.h"

#include <algorithm>
#include <cmath>

namespace taxi {

namespace {

// How much of the wall's colour shows: the facade's vertex colour is the pillars' colour, the wall
// between the windows is a shade darker (as the building's body behind them).
constexpr float kPillar = 1.0f, kPillarEdge = 0.86f, kBody = 0.943f, kSill = 0.85f, kUnderSill = 0.74f;
const eng::Color kFrame{0.20f, 0.21f, 0.23f, 1};

uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

struct Texel {
    float wall = kBody;           // share of the wall colour
    eng::Color over{0, 0, 0, 1};  // laid over it
};

Texel wallTexel(float share) { return {share, {0, 0, 0, 1}}; }
Texel overTexel(const eng::Color& c) { return {0.0f, c}; }

// One texel of a cell. u across the column (pillar centres at 0 and 1); h in metres from the cell's
// bottom; pixel sizes in metres and in u for the thin lines.
Texel cellTexel(float u, float h, int tint, bool ground) {
    const float px = 1.0f / FacadePattern::kCellPixels, pxH = FacadePattern::kFloorHeight * px;
    const float half = FacadePattern::kPillarShare * 0.5f;
    const float glassBottom = ground ? FacadePattern::kGroundGlassBottom - FacadePattern::kGroundCellBottom
                                     : FacadePattern::kSillTop;
    const float glassTop =
        ground ? FacadePattern::kGroundGlassTop - FacadePattern::kGroundCellBottom : FacadePattern::kGlassTop;
    const float pillarFoot =
        ground ? FacadePattern::kGroundPillarFoot - FacadePattern::kGroundCellBottom : 0.0f;
    const float fromEdge = std::min(u, 1.0f - u);
    if (h >= pillarFoot && fromEdge < half)
        return wallTexel(fromEdge > half - px * 1.5f ? kPillarEdge : kPillar);
    if (h >= glassBottom && h < glassTop) {
        // Frame round the pane and a mullion in the middle; the glass catches more sky at the top.
        const bool frame = fromEdge < half + px * 1.5f || std::fabs(u - 0.5f) < px * 0.75f ||
                           h < glassBottom + pxH * 1.5f || h >= glassTop - pxH * 1.5f;
        if (frame) return overTexel(kFrame);
        const float t = (h - glassBottom) / (glassTop - glassBottom);
        const eng::Color g = FacadePattern::glass(tint);
        const float k = 0.90f + 0.22f * t;
        return overTexel({g.r * k, g.g * k, g.b * k, 1});
    }
    if (!ground && h >= FacadePattern::kSillBottom && h < FacadePattern::kSillTop) return wallTexel(kSill);
    if (!ground && h >= FacadePattern::kSillBottom - pxH * 3.0f && h < FacadePattern::kSillBottom)
        return wallTexel(kUnderSill);
    if (h >= glassTop && h < glassTop + pxH * 2.0f) return wallTexel(kUnderSill + 0.1f);  // under the lintel
    return wallTexel(kBody);
}

}  // namespace

eng::Color FacadePattern::glass(int tint) {
    static const eng::Color kGlass[kTints] = {{0.28f, 0.38f, 0.50f, 1},
                                              {0.22f, 0.32f, 0.42f, 1},
                                              {0.34f, 0.44f, 0.52f, 1},
                                              {0.26f, 0.30f, 0.38f, 1}};
    return kGlass[std::clamp(tint, 0, kTints - 1)];
}

eng::Vec2 FacadePattern::rowV(int tint, bool groundFloor) {
    const int row = std::clamp(tint, 0, kTints - 1) * 2 + (groundFloor ? 1 : 0);
    const float h = static_cast<float>(kHeight);
    return {(static_cast<float>(row * kCellPixels) + 0.5f) / h,
            (static_cast<float>((row + 1) * kCellPixels) - 0.5f) / h};
}

std::vector<uint8_t> FacadePattern::pixels() {
    std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int row = 0; row < kRows; ++row)
        for (int y = 0; y < kCellPixels; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / kCellPixels;
                const float h = (1.0f - (static_cast<float>(y) + 0.5f) / kCellPixels) * kFloorHeight;
                const Texel t = cellTexel(u, h, row / 2, row % 2 == 1);
                uint8_t* p = &px[((static_cast<size_t>(row) * kCellPixels + y) * kWidth + x) * 4];
                p[0] = byte(t.over.r);
                p[1] = byte(t.over.g);
                p[2] = byte(t.over.b);
                p[3] = byte(t.wall);
            }
    return px;
}

}  // namespace taxi

/*
 * Draws the wheel as layers of triangle fans: a full disc in the rim colour, the coloured wedges
 * over it, and a small hub on top. The order matters, as each layer covers part of the one before.
 */
#include "game/daily/SpinWheelGraphic.h"

#include <algorithm>
#include <cmath>

namespace taxi {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// A point at a clockwise angle from the top.
eng::Vec2 onCircle(eng::Vec2 c, float radius, float clockwiseDeg) {
    // Sine on x and cosine on y put 0 degrees at the top and 90 at the right: radius 10 at 90
    // degrees gives c + (10, 0).
    const float a = clockwiseDeg * kDegToRad;
    return {c.x + radius * std::sin(a), c.y + radius * std::cos(a)};
}

void fan(eng::UiDrawContext& ctx, eng::Vec2 c, float radius, float from, float to, int steps,
         eng::Color col) {
    const eng::Vec2 uv[3] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    for (int s = 0; s < steps; ++s) {
        // A step's end angle is computed just like the next step's start, so neighbouring
        // triangles meet without a gap.
        const float a0 = from + (to - from) * s / steps;
        const float a1 = from + (to - from) * (s + 1) / steps;
        // Counter-clockwise on screen: the later clockwise angle first.
        const eng::Vec2 p[3] = {c, onCircle(c, radius, a1), onCircle(c, radius, a0)};
        ctx.triangle(p, uv, col);
    }
}

}  // namespace

void SpinWheelGraphic::populate(eng::UiDrawContext& ctx) {
    const int count = static_cast<int>(segmentColors.size());
    if (count == 0) return;
    const eng::Rect& r = ctx.rect;
    const eng::Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    const float radius = std::min(r.width, r.height) * 0.5f;
    const float slice = 360.0f / count;
    const float groupAlpha = ctx.alpha;
    const eng::Color rim = eng::Color{rimColor.r, rimColor.g, rimColor.b, rimColor.a * groupAlpha};
    fan(ctx, c, radius, 0.0f, 360.0f, stepsPerSegment * count, rim);
    for (int k = 0; k < count; ++k) {
        const float mid = SegmentCentre(k, count);
        eng::Color col = segmentColors[k];
        col.a *= groupAlpha;
        // Trimming 0.6 degrees from both sides leaves 1.2 degrees of rim colour between wedges.
        // With 8 segments, segment 1 runs from 23.1 to 66.9 degrees.
        fan(ctx, c, radius * 0.95f, mid - slice * 0.5f + 0.6f, mid + slice * 0.5f - 0.6f, stepsPerSegment,
            col);
    }
    fan(ctx, c, radius * 0.16f, 0.0f, 360.0f, 24, rim);
}

}  // namespace taxi

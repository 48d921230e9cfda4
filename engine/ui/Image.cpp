// Image geometry: a quad, or the filled part of it (straight cut or a fan from the centre).
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {

// Turns the element's rectangle into one textured quad, a cut-down quad or a fan of triangles,
// depending on the fill. The shapes are built in own units, and each corner gets its uv from its
// place in the full rectangle, so a partial fill crops the picture instead of squeezing it.
Vec2 Image::uvAt(const Rect& r, Vec2 p) const {
    const Rect& uv = hasPicture ? picture.uv : Rect{0, 0, 1, 1};
    float fx = r.width != 0 ? (p.x - r.x) / r.width : 0.0f;
    float fy = r.height != 0 ? (p.y - r.y) / r.height : 0.0f;
    // Own units run upwards while v runs down from the top row, hence the flip: the bottom edge
    // (fy = 0) gets uv.y + uv.height.
    return {uv.x + fx * uv.width, uv.y + (1.0f - fy) * uv.height};
}

void Image::populate(UiDrawContext& ctx) {
    Color c = finalColor(ctx.alpha);
    if (c.a <= 0.0f) return;
    const Rect& r = ctx.rect;
    TextureId tex = hasPicture ? picture.texture : kWhiteTexture;
    float f = std::clamp(fillAmount, 0.0f, 1.0f);
    auto quadOf = [&](float x0, float y0, float x1, float y1) {
        const Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const Vec2 uv[4] = {uvAt(r, p[0]), uvAt(r, p[1]), uvAt(r, p[2]), uvAt(r, p[3])};
        ctx.quad(p, uv, c, tex);
    };
    // A full fill needs no cutting, so the radial method also ends up as a single quad here.
    if (fillMethod == FillMethod::None || f >= 1.0f) {
        quadOf(r.x, r.y, r.xMax(), r.yMax());
        return;
    }
    if (f <= 0.0f) return;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            if (fillOrigin == Right)
                quadOf(r.xMax() - r.width * f, r.y, r.xMax(), r.yMax());
            else
                quadOf(r.x, r.y, r.x + r.width * f, r.yMax());
            return;
        case FillMethod::Vertical:
            if (fillOrigin == Top)
                quadOf(r.x, r.yMax() - r.height * f, r.xMax(), r.yMax());
            else
                quadOf(r.x, r.y, r.xMax(), r.y + r.height * f);
            return;
        case FillMethod::Radial360: {
            // Angles in the unit square, mapped onto the rectangle; the sweep is cut at the corners
            // so that the border stays straight.
            static const float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
            float a0 = kStart[std::clamp(fillOrigin, 0, 3)];
            // Angles grow counter-clockwise, so a clockwise fill sweeps negative.
            float sweep = 360.0f * f * (fillClockwise ? -1.0f : 1.0f);
            float a1 = a0 + sweep;
            std::vector<float> cuts{a0};
            float lo = std::min(a0, a1), hi = std::max(a0, a1);
            // Corners lie at 45 degrees plus multiples of 90. For a quarter clockwise from the
            // bottom, a0 = -90 and a1 = -180; k starts at -225, and only -135 falls strictly
            // between, which gives two triangles.
            for (float k = std::floor((lo - 45.0f) / 90.0f) * 90.0f + 45.0f; k < hi; k += 90.0f)
                if (k > lo) cuts.push_back(k);
            cuts.push_back(a1);
            // Ascending order keeps the triangles' winding the same for both sweep directions.
            std::sort(cuts.begin(), cuts.end());
            Vec2 centre = r.center();
            auto border = [&](float deg) {
                float rad = deg * kDeg2Rad, cs = std::cos(rad), sn = std::sin(rad);
                // Dividing by the larger component pushes the point from the circle out to the
                // square's edge: 45 degrees lands exactly on the corner.
                float m = std::max(std::fabs(cs), std::fabs(sn));
                return Vec2{centre.x + cs / m * r.width * 0.5f, centre.y + sn / m * r.height * 0.5f};
            };
            for (size_t i = 0; i + 1 < cuts.size(); ++i) {
                if (cuts[i + 1] - cuts[i] < 1e-4f) continue;
                const Vec2 p[3] = {centre, border(cuts[i]), border(cuts[i + 1])};
                const Vec2 uv[3] = {uvAt(r, p[0]), uvAt(r, p[1]), uvAt(r, p[2])};
                ctx.triangle(p, uv, c, tex);
            }
            return;
        }
        case FillMethod::None:
            break;
    }
}

}  // namespace eng

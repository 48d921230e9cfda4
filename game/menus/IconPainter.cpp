// Shape painting with 16 samples a pixel.
#include "game/menus/IconPainter.h"

#include <algorithm>
#include <cmath>

namespace taxi {

using eng::Vec2;

// Paints filled shapes into a byte buffer that starts fully transparent. Each shape works out a
// bounding box and an inside test and leaves the sampling and blending to paint, so the order of
// calls is the stacking order. The finished buffer goes to the texture store through upload. Sizes
// below 1 are raised to 1, so the buffer always holds a pixel.
IconPainter::IconPainter(int width, int height)
    : w_(std::max(width, 1)), h_(std::max(height, 1)), rgba_(static_cast<size_t>(w_) * h_ * 4, 0) {}

eng::Color IconPainter::pixel(int x, int y) const {
    // Outside the picture the answer is transparent black, so callers may probe past the edges.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
    const uint8_t* p = &rgba_[(static_cast<size_t>(y) * w_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void IconPainter::paint(Vec2 min, Vec2 max, const eng::Color& c,
                        const std::function<bool(float, float)>& inside) {
    // The box is clipped to the picture, which keeps the writes below inside the buffer. It may
    // take in a row or column too many; those pixels score no hits.
    const int x0 = std::max(0, static_cast<int>(std::floor(min.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(min.y)));
    const int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(max.x)));
    const int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(max.y)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            // Samples sit at the centres of a 4 x 4 grid: 0.125, 0.375, 0.625 and 0.875 along each
            // axis.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f)) ++hits;
            if (!hits) continue;
            const float a = c.a * hits / 16.0f;
            uint8_t* p = &rgba_[(static_cast<size_t>(y) * w_ + x) * 4];
            const float da = p[3] / 255.0f;
            // Source-over blending with colour kept unmultiplied by alpha, hence the division by
            // oa below. An opaque shape covering 8 of 16 samples of an empty pixel gives a = 0.5
            // and oa = 0.5, and the colour stays at full strength.
            const float oa = a + da * (1.0f - a);
            const float src[3] = {c.r, c.g, c.b};
            for (int k = 0; k < 3; ++k) {
                const float d = p[k] / 255.0f;
                const float v = oa > 0 ? (src[k] * a + d * da * (1.0f - a)) / oa : 0.0f;
                p[k] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            }
            p[3] = static_cast<uint8_t>(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255.0f));
        }
}

void IconPainter::disc(Vec2 c, float r, const eng::Color& col) { ellipse(c, {r, r}, col); }

void IconPainter::ellipse(Vec2 c, Vec2 r, const eng::Color& col) {
    if (r.x <= 0 || r.y <= 0) return;
    paint(c - r, c + r, col, [c, r](float x, float y) {
        const float dx = (x - c.x) / r.x, dy = (y - c.y) / r.y;
        return dx * dx + dy * dy <= 1.0f;
    });
}

void IconPainter::ring(Vec2 c, float r0, float r1, const eng::Color& col) {
    // Squared distances spare a square root per sample.
    paint(c - Vec2{r1, r1}, c + Vec2{r1, r1}, col, [c, r0, r1](float x, float y) {
        const float d2 = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
        return d2 <= r1 * r1 && d2 >= r0 * r0;
    });
}

void IconPainter::rect(Vec2 mn, Vec2 mx, const eng::Color& col) {
    paint(mn, mx, col,
          [mn, mx](float x, float y) { return x >= mn.x && x <= mx.x && y >= mn.y && y <= mx.y; });
}

void IconPainter::polygon(const std::vector<Vec2>& pts, const eng::Color& col) {
    if (pts.size() < 3) return;
    Vec2 mn = pts[0], mx = pts[0];
    for (const Vec2& p : pts) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    paint(mn, mx, col, [&pts](float x, float y) {
        bool in = false;
        // j trails i and starts at the last point, so the closing edge is tested too.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Vec2 a = pts[i], b = pts[j];
            // An edge counts only when its ends lie on different sides of y, so the divisor is
            // never zero.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    });
}

void IconPainter::line(Vec2 a, Vec2 b, float thickness, const eng::Color& col) {
    const float r = thickness * 0.5f;
    const Vec2 mn{std::min(a.x, b.x) - r, std::min(a.y, b.y) - r};
    const Vec2 mx{std::max(a.x, b.x) + r, std::max(a.y, b.y) + r};
    paint(mn, mx, col, [a, b, r](float x, float y) {
        const Vec2 ab = b - a, ap = Vec2{x, y} - a;
        const float len2 = ab.x * ab.x + ab.y * ab.y;
        // Clamping t to the segment makes the round ends. When a equals b, t is 0 and a disc
        // remains.
        const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
        const Vec2 d = ap - ab * t;
        return d.x * d.x + d.y * d.y <= r * r;
    });
}

eng::TextureId IconPainter::upload(eng::TextureStore& store) const {
    return store.createTexture(w_, h_, rgba_.data(), true);
}

}  // namespace taxi

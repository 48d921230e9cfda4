// Pictures drawn in code for the interface (coins, passenger icons): shapes painted with
// anti-aliased edges into an RGBA buffer, then kept by the renderer as a texture.
//   IconPainter p(64, 64);
//   p.disc({32, 32}, 30, {1, 0.85f, 0.1f, 1});
//   TextureId id = p.upload(store);
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList2D.h"

namespace taxi {

class IconPainter {
public:
    IconPainter(int width, int height);

    int width() const { return w_; }
    int height() const { return h_; }
    // rgba, first row at the top; pixel (x, y) with y down.
    const std::vector<uint8_t>& pixels() const { return rgba_; }
    eng::Color pixel(int x, int y) const;

    // Every shape is given in pixels with y down and blends over what is there.
    void disc(eng::Vec2 center, float radius, const eng::Color& c);
    void ellipse(eng::Vec2 center, eng::Vec2 radii, const eng::Color& c);
    void ring(eng::Vec2 center, float innerRadius, float outerRadius, const eng::Color& c);
    void rect(eng::Vec2 min, eng::Vec2 max, const eng::Color& c);
    // A convex or concave polygon (even-odd rule).
    void polygon(const std::vector<eng::Vec2>& points, const eng::Color& c);
    // A thick line with round ends.
    void line(eng::Vec2 a, eng::Vec2 b, float thickness, const eng::Color& c);

    eng::TextureId upload(eng::TextureStore& store) const;

private:
    // Coverage of each pixel in the box by inside(x, y), sampled 4 x 4.
    void paint(eng::Vec2 min, eng::Vec2 max, const eng::Color& c,
               const std::function<bool(float, float)>& inside);
    int w_, h_;
    std::vector<uint8_t> rgba_;
};

}  // namespace taxi

// Screen-space geometry for the interface: textured, coloured triangles in pixels with the origin at
// the bottom left of the window, y up. The interface toolkit fills it each frame; the renderer draws
// it over the 3D view in command order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

// A renderer texture; 0 is a 1x1 white texture that every renderer provides.
using TextureId = uint32_t;
constexpr TextureId kWhiteTexture = 0;

struct Vertex2D {
    Vec2 pos;     // pixels, origin bottom left
    Vec2 uv;      // 0..1, v = 0 at the top row of the texture's pixels
    Color color;  // multiplied with the texture (alpha included, not premultiplied)
};

struct DrawCommand2D {
    TextureId texture = kWhiteTexture;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool clip = false;  // scissor to clipRect (pixels, origin bottom left)
    Rect clipRect;
    bool alphaTexture = false;  // texture holds coverage in its red channel only (glyph atlases)
};

struct DrawList2D {
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand2D> commands;

    void clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    // Appends a quad given its four corners counter-clockwise from bottom left; merges with the last
    // command when texture and clip agree.
    void addQuad(const Vec2 p[4], const Vec2 uv[4], const Color& c, TextureId tex = kWhiteTexture,
                 bool alphaTexture = false, const Rect* clip = nullptr) {
        uint32_t base = static_cast<uint32_t>(vertices.size());
        for (int i = 0; i < 4; ++i) vertices.push_back({p[i], uv[i], c});
        const uint32_t idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        bool merge = !commands.empty() && commands.back().texture == tex &&
                     commands.back().alphaTexture == alphaTexture &&
                     commands.back().clip == (clip != nullptr) &&
                     (!clip || commands.back().clipRect == *clip) &&
                     commands.back().firstIndex + commands.back().indexCount == indices.size();
        if (!merge) {
            DrawCommand2D cmd;
            cmd.texture = tex;
            cmd.firstIndex = static_cast<uint32_t>(indices.size());
            cmd.alphaTexture = alphaTexture;
            if (clip) {
                cmd.clip = true;
                cmd.clipRect = *clip;
            }
            commands.push_back(cmd);
        }
        indices.insert(indices.end(), idx, idx + 6);
        commands.back().indexCount += 6;
    }
};

// What the interface needs from the renderer to keep its own pictures (glyph atlas, icons).
class TextureStore {
public:
    virtual ~TextureStore() = default;
    // rgba: width*height*4 bytes, first row at the top. Returns the new texture's id.
    virtual TextureId createTexture(int width, int height, const uint8_t* rgba, bool smooth = true) = 0;
    virtual void updateTexture(TextureId id, int x, int y, int width, int height, const uint8_t* rgba) = 0;
    virtual void destroyTexture(TextureId id) = 0;
};

}  // namespace eng

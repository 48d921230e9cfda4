// The renderer without GL: keeps texture ids and sizes and remembers what it was asked to draw, so
// headless runs and tests see the same frames a real backend would.
#pragma once

#include <map>

#include "engine/render/Renderer.h"

namespace eng {

class HeadlessRenderer final : public Renderer {
public:
    HeadlessRenderer();
    const char* name() const override { return "headless"; }
    bool headless() const override { return true; }
    void draw(const RenderFrame& frame) override;
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) override { return false; }

    TextureId createTexture(int width, int height, const uint8_t* rgba, bool smooth = true) override;
    void updateTexture(TextureId id, int x, int y, int width, int height, const uint8_t* rgba) override;
    void destroyTexture(TextureId id) override;
    bool textureInfo(TextureId id, TextureInfo& out) const override;
    int textureCount() const override { return static_cast<int>(textures_.size()); }

    int framesDrawn() const { return frames_; }
    int lastDrawCount() const { return lastDraws_; }
    int lastPassCount() const { return lastPasses_; }

private:
    std::map<TextureId, TextureInfo> textures_;
    TextureId next_ = 1;
    int frames_ = 0;
    int lastDraws_ = 0;
    int lastPasses_ = 0;
};

}  // namespace eng

// Headless renderer: texture bookkeeping with the same checks as the GL backend, no pixels.
#include "engine/render/HeadlessRenderer.h"

#include "engine/core/Log.h"

namespace eng {

// Keeps a map from texture id to size and filter flag where a GL backend would hold GPU objects,
// and counts frames, passes and draws. Creating a texture adds an entry, which updates, lookups
// and destruction then find by id. The white texture's entry is seeded here, and updateTexture and
// destroyTexture both leave it alone.
HeadlessRenderer::HeadlessRenderer() { textures_[kWhiteTexture] = {1, 1, false}; }

void HeadlessRenderer::draw(const RenderFrame& frame) {
    ++frames_;
    lastPasses_ = static_cast<int>(frame.passes.size());
    lastDraws_ = 0;
    for (const CameraPass& p : frame.passes)
        lastDraws_ += static_cast<int>(p.opaque.size() + p.transparent.size());
}

TextureId HeadlessRenderer::createTexture(int width, int height, const uint8_t* rgba, bool smooth) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        log::error("Renderer: bad texture size " + std::to_string(width) + "x" + std::to_string(height));
        // A refused size yields the white texture's id, so the caller still holds an id that
        // textureInfo can resolve.
        return kWhiteTexture;
    }
    TextureId id = next_++;
    textures_[id] = {width, height, smooth};
    return id;
}

void HeadlessRenderer::updateTexture(TextureId id, int x, int y, int width, int height, const uint8_t* rgba) {
    auto it = textures_.find(id);
    if (it == textures_.end() || id == kWhiteTexture) return;
    // Reaching the far edge is allowed: x 192 plus width 64 fits a texture 256 wide.
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > it->second.width ||
        y + height > it->second.height)
        log::error("Renderer: texture update outside texture " + std::to_string(id));
}

void HeadlessRenderer::destroyTexture(TextureId id) {
    if (id != kWhiteTexture) textures_.erase(id);
}

bool HeadlessRenderer::textureInfo(TextureId id, TextureInfo& out) const {
    auto it = textures_.find(id);
    if (it == textures_.end()) return false;
    out = it->second;
    return true;
}

}  // namespace eng

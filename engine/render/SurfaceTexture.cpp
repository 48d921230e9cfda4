// A texture owned by a scene object.
#include "engine/render/SurfaceTexture.h"

#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"

namespace eng {

// Holds at most one texture at a time: create frees the old one first, and id_ equal to
// kWhiteTexture means there is nothing to free, so a repeated release does nothing.
TextureId SurfaceTexture::create(int width, int height, const uint8_t* rgba) {
    release();
    id_ = world().system<RenderSystem>().renderer().createSurfaceTexture(width, height, rgba);
    return id_;
}

void SurfaceTexture::release() {
    if (id_ == kWhiteTexture) return;
    if (auto* rs = world().findSystem<RenderSystem>()) rs->renderer().destroyTexture(id_);
    id_ = kWhiteTexture;
}

void SurfaceTexture::onDestroy() { release(); }

}  // namespace eng

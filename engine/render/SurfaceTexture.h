// Keeps a 3D surface texture (Renderer::createSurfaceTexture) for as long as its scene object
// lives, so that a scene's own pictures (the city's facades) go when the scene goes.
//   TextureId t = obj->addComponent<SurfaceTexture>()->create(w, h, rgba.data());
#pragma once

#include <cstdint>

#include "engine/render/DrawList2D.h"
#include "engine/scene/Behaviour.h"

namespace eng {

class SurfaceTexture : public Behaviour {
public:
    SurfaceTexture() = default;
    // A clone owns no texture of its own.
    SurfaceTexture(const SurfaceTexture& o) : Behaviour(o) {}

    // Makes the texture (freeing one made before); the white texture when it cannot be made.
    TextureId create(int width, int height, const uint8_t* rgba);
    TextureId id() const { return id_; }
    void onDestroy() override;

private:
    void release();
    TextureId id_ = kWhiteTexture;
};

}  // namespace eng

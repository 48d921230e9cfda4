// The renderer backend behind the render system: draws a RenderFrame and keeps textures and mesh
// buffers. Backends: OpenGL ES 3 (GlesRenderer) and headless (HeadlessRenderer, no GL).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/DrawList2D.h"
#include "engine/render/RenderFrame.h"

namespace eng {

struct TextureInfo {
    int width = 0, height = 0;
    bool smooth = true;
};

class Renderer : public TextureStore {
public:
    ~Renderer() override = default;
    virtual const char* name() const = 0;
    virtual bool headless() const = 0;
    virtual void draw(const RenderFrame& frame) = 0;
    // The last frame's pixels, rgba with the first row at the top. False when there are none.
    virtual bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) = 0;
    // A texture for 3D surfaces: repeats and fades to its average with distance (mipmaps).
    virtual TextureId createSurfaceTexture(int width, int height, const uint8_t* rgba) {
        return createTexture(width, height, rgba, true);
    }
    // Meshes that no longer exist; their buffers can go.
    virtual void releaseMeshes(const std::vector<uint64_t>& ids) {}
    // Readies the mesh for drawing (its buffers on the GPU) ahead of its first draw; true when that
    // took work now, false when it was ready (or the backend needs nothing).
    virtual bool prepareMesh(const Mesh& mesh) { return false; }
    // Size of a live texture; false for an unknown id.
    virtual bool textureInfo(TextureId id, TextureInfo& out) const = 0;
    virtual int textureCount() const = 0;
};

}  // namespace eng

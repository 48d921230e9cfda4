// The render world system: knows the cameras, lights and mesh renderers of the world, culls and
// batches them into a RenderFrame each frame and hands it to the renderer backend (GL ES 3 or
// headless), then draws the interface overlays on top and shows the window's picture.
//   auto& rs = world.system<RenderSystem>();
//   rs.setRenderer(createGlesRenderer());  // null (no GL): stays headless, with one log line
//   rs.setWindow(window.get());
// Headless runs build no frames unless renderWhenHeadless is set (tests of culling and batching).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatcher.h"
#include "engine/scene/World.h"

namespace eng {

class Camera;
class Light;
class MeshRenderer;
class Window;

struct RenderSettings {
    // Hemisphere ambient: light from the sky above and the ground below.
    Color skyAmbient{0.58f, 0.66f, 0.80f, 1.0f};
    Color groundAmbient{0.33f, 0.30f, 0.27f, 1.0f};
    float ambientIntensity = 1.0f;
    bool fog = true;
    Color fogColor{0.72f, 0.80f, 0.88f, 1.0f};
    float fogStart = 90.0f;  // metres from the camera
    float fogEnd = 480.0f;
    // Nothing fogged is drawn wholly beyond the fog's end: it would be fog colour anyway.
    bool cullBeyondFog = true;
    // Multiplies the renderers' draw distances (MeshRenderer::minDistance, maxDistance): lower
    // quality switches to simpler models and drops small things nearer the camera.
    float detailDistanceScale = 1.0f;
    int maxPointLights = 32;        // nearest the main camera
    float staticChunkSize = 32.0f;  // metres; smaller culls finer and sorts front to back better
};

struct RenderStats {
    int passes = 0;
    int draws = 0;  // draw calls of 3D geometry
    int triangles = 0;
    int staticBatches = 0;   // existing batches
    int batchesRebuilt = 0;  // this frame
    int culled = 0;          // draws left out by the view test
    int beyondRange = 0;     // draws left out by distance: past the fog or outside their range
    int pointLights = 0;     // lighting this frame
};

class RenderSystem final : public WorldSystem {
public:
    RenderSystem();
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    // Null: the headless renderer.
    void setRenderer(std::unique_ptr<Renderer> r);
    Renderer& renderer() { return *renderer_; }
    TextureStore& textures() { return *renderer_; }
    bool headless() const { return renderer_->headless(); }
    // The window to show each frame on; its drawable size is the screen size. May be null.
    void setWindow(Window* w) { window_ = w; }
    Window* window() const { return window_; }

    RenderSettings settings;
    bool renderWhenHeadless = false;

    // Interface overlays: draw lists drawn over the 3D view in the order added. The list given to
    // onBuildOverlay handlers is cleared just before they run each frame.
    void addOverlay(const DrawList2D* list);
    void removeOverlay(const DrawList2D* list);
    DrawList2D& overlay() { return overlay_; }
    Event<DrawList2D&> onBuildOverlay;

    void render() override;
    // Builds and draws a frame now (tests; screenshots after the last frame).
    void renderNow();
    // Fills the frame description without drawing it.
    void buildFrame(RenderFrame& out);
    const RenderFrame& lastFrame() const { return frame_; }
    const RenderStats& stats() const { return stats_; }

    // Draws the current state once more and writes it as PNG. False (and a log line) headless or
    // when the file cannot be written.
    bool saveScreenshot(const std::string& path);
    // Draws the current state and reads it back: rgba, first row at the top.
    bool capture(int& width, int& height, std::vector<uint8_t>& rgba);

    // --- registration (the behaviours call these) ---
    void addRenderer(MeshRenderer* r);
    void removeRenderer(MeshRenderer* r);
    void addLight(Light* l);
    void removeLight(Light* l);
    void addCamera(Camera* c);
    void removeCamera(Camera* c);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    int rendererCount() const { return static_cast<int>(renderers_.size()); }

private:
    // While a scene builds behind the loading screen, its static batches go to the GPU a slice a
    // frame, so that its first drawn frame does not upload the whole city.
    void prepareBatches();
    void drawFrame();
    World* world_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    Window* window_ = nullptr;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<Camera*> cameras_;
    std::vector<const DrawList2D*> overlays_;
    DrawList2D overlay_;
    StaticBatcher batcher_;
    RenderFrame frame_;
    RenderStats stats_;
    std::vector<MeshRenderer*> staticScratch_;
    bool warnedInvalid_ = false;
};

}  // namespace eng

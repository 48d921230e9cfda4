// One frame as the render system hands it to a renderer backend: lighting, the cameras' passes with
// their culled and sorted draws, and the interface overlays. Plain data, no GL.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList2D.h"

namespace eng {

class Mesh;
class Material;

constexpr int kMaxLightsPerDraw = 8;

struct PointLightData {
    Vec3 position;
    float range = 10.0f;
    Color color = Color::white();  // multiplied by intensity
    float intensity = 1.0f;
};

struct SceneLighting {
    Vec3 sunDirection{0, 1, 0};       // toward the sun
    Color sunColor = Color::black();  // colour × intensity; black when there is no sun
    Color skyAmbient;
    Color groundAmbient;
    bool fog = false;
    Color fogColor;
    float fogStart = 0, fogEnd = 1;
};

struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    Mat4 model;
    // A run of the mesh's indices (a static batch's parts in view); indexCount 0: the whole mesh.
    uint32_t firstIndex = 0, indexCount = 0;
    float distance = 0;  // camera to the bounds centre (sorting)
    uint8_t lightCount = 0;
    uint8_t lights[kMaxLightsPerDraw] = {};  // indices into RenderFrame::pointLights
};

struct CameraPass {
    Mat4 view;
    Mat4 projection;
    Vec3 position;
    int x = 0, y = 0, width = 0, height = 0;  // viewport in pixels, origin bottom left
    bool clearColor = true;
    bool clearDepth = true;
    bool sky = false;  // clear with a vertical gradient from the fog colour to the background
    Color background;
    std::vector<DrawItem> opaque;       // front to back
    std::vector<DrawItem> transparent;  // back to front
};

struct RenderFrame {
    int width = 0, height = 0;  // screen pixels
    Color clearWhenNoCamera = Color::black();
    SceneLighting lighting;
    std::vector<PointLightData> pointLights;
    std::vector<CameraPass> passes;
    std::vector<const DrawList2D*> overlays;  // drawn in order over everything
};

}  // namespace eng

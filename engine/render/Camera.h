// A perspective camera at its scene object's pose, looking along the object's forward (+Z).
// Cameras draw in order of depth (lowest first) into their viewport rectangle of the screen.
// Screen points are pixels with the origin at the bottom left; z is the depth in metres along the
// camera's forward (negative behind the camera). Viewport points run 0..1 over the camera's rectangle.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Layers.h"

namespace eng {

enum class CameraClear { SolidColor, Sky, DepthOnly, Nothing };

class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClear clearFlags = CameraClear::SolidColor;
    Color backgroundColor{0.53f, 0.68f, 0.86f, 1.0f};
    float depth = 0.0f;
    Rect rect{0, 0, 1, 1};  // viewport, fractions of the screen
    LayerMask cullingMask = kAllLayers;

    // The camera games mean by "the" camera: the enabled one tagged "MainCamera" with the highest
    // depth; without a tagged one, the enabled camera with the highest depth; null when none.
    static Camera* main();

    // Size of the screen this camera draws to (the window, or the headless size).
    static Vec2 screenSize();
    Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }
    float aspect() const;

    Mat4 worldToCameraMatrix() const;  // view space: x right, y up, z forward
    Mat4 projectionMatrix() const;

    Vec3 worldToScreenPoint(const Vec3& p) const;
    Vec3 worldToViewportPoint(const Vec3& p) const;
    Vec3 viewportToScreenPoint(const Vec3& v) const;
    Vec3 screenToViewportPoint(const Vec3& s) const;
    // The point at depth s.z in front of the camera under screen point (s.x, s.y).
    Vec3 screenToWorldPoint(const Vec3& s) const;
    Vec3 viewportToWorldPoint(const Vec3& v) const;
    // From the near plane through the screen point.
    Ray screenPointToRay(Vec2 pixels) const;
    Ray viewportPointToRay(Vec2 v) const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng

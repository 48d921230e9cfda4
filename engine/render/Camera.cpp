// Camera projection, world/screen/viewport conversions and the choice of the main camera.
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {

// Picks the deepest active camera tagged "MainCamera", or the deepest active one of any tag when
// none is tagged. On equal depth the first in the render system's list wins, because the
// comparison is strict. Null without a world, a render system or an active camera.
Camera* Camera::main() {
    World* w = World::current();
    if (!w) return nullptr;
    auto* rs = w->findSystem<RenderSystem>();
    if (!rs) return nullptr;
    Camera* tagged = nullptr;
    Camera* any = nullptr;
    for (Camera* c : rs->cameras()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->object().compareTag("MainCamera") && (!tagged || c->depth > tagged->depth)) tagged = c;
        if (!any || c->depth > any->depth) any = c;
    }
    return tagged ? tagged : any;
}

Vec2 Camera::screenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// Clamps the edges rather than the size, so a rect partly off the screen is cut. With x 0.5 and
// width 0.75 the right edge 1.25 becomes 1, which on a 1280 pixel screen gives x 640 and width
// 640.
Rect Camera::pixelRect() const {
    Vec2 s = screenSize();
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    return {x0 * s.x, y0 * s.y, std::max(0.0f, x1 - x0) * s.x, std::max(0.0f, y1 - y0) * s.y};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // A rect with no height would divide by zero; 1 keeps the projection finite.
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
    // Scale is fixed at one, so scaling the camera's object changes neither the picture nor the
    // depths.
    return Mat4::trs(object().position(), object().rotation(), Vec3::one()).inverse();
}

Mat4 Camera::projectionMatrix() const {
    // Keeps the matrix valid for bad settings: near stays above zero and far beyond near. Near 0.3
    // with far 0.1 gives a far plane of 0.3003.
    float n = std::max(1e-4f, nearClipPlane);
    float f = std::max(n * 1.001f, farClipPlane);
    float fov = std::clamp(fieldOfView, 1e-3f, 179.0f);
    return Mat4::perspective(fov, aspect(), n, f);
}

Vec3 Camera::worldToViewportPoint(const Vec3& p) const {
    Vec3 v = worldToCameraMatrix().transformPoint(p);
    Vec4 c = projectionMatrix() * Vec4{v.x, v.y, v.z, 1.0f};
    float w = c.w;
    // A point in the camera's own plane has no projection; keep it finite and far off to the side.
    if (std::fabs(w) < 1e-6f) w = w < 0 ? -1e-6f : 1e-6f;
    // Maps -1..1 to 0..1, so the centre is 0.5. z is the view-space depth, not the projected one,
    // which is what viewportToWorldPoint needs to go back.
    return {c.x / w * 0.5f + 0.5f, c.y / w * 0.5f + 0.5f, v.z};
}

Vec3 Camera::viewportToScreenPoint(const Vec3& v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::screenToViewportPoint(const Vec3& s) const {
    Rect r = pixelRect();
    // An empty rect gives 0 instead of a division by zero.
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& p) const {
    return viewportToScreenPoint(worldToViewportPoint(p));
}

Vec3 Camera::viewportToWorldPoint(const Vec3& v) const {
    // Through the view-space frustum: at depth z the half height is z * tan(fov / 2).
    float t = std::tan(std::clamp(fieldOfView, 1e-3f, 179.0f) * 0.5f * 3.14159265358979f / 180.0f);
    // With a 90 degree field of view t is 1, so at depth 10 the top edge, v.y 1, lies 10 units
    // above the centre.
    float y = (v.y * 2.0f - 1.0f) * v.z * t;
    float x = (v.x * 2.0f - 1.0f) * v.z * t * aspect();
    return Mat4::trs(object().position(), object().rotation(), Vec3::one()).transformPoint({x, y, v.z});
}

Vec3 Camera::screenToWorldPoint(const Vec3& s) const {
    return viewportToWorldPoint(screenToViewportPoint(s));
}

Ray Camera::viewportPointToRay(Vec2 v) const {
    // Two points on the same line of sight, one unit of depth apart, give the direction. The ray
    // starts on the near plane, not at the camera.
    Vec3 nearP = viewportToWorldPoint({v.x, v.y, nearClipPlane});
    Vec3 farP = viewportToWorldPoint({v.x, v.y, nearClipPlane + 1.0f});
    return Ray(nearP, farP - nearP);
}

Ray Camera::screenPointToRay(Vec2 s) const {
    Vec3 v = screenToViewportPoint({s.x, s.y, 0});
    return viewportPointToRay({v.x, v.y});
}

void Camera::onEnable() { world().system<RenderSystem>().addCamera(this); }

void Camera::onDisable() {
    // The render system may already be gone, in which case there is no list to leave.
    if (auto* rs = world().findSystem<RenderSystem>()) rs->removeCamera(this);
}

}  // namespace eng

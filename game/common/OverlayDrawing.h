// Line drawing for the developer overlays: world segments projected through a camera and drawn as
// thin quads on the overlay's 2D draw list; and the overlay's place in the render system's overlay
// pass while it is shown.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace taxi::overlay {

inline void quadLine(eng::DrawList2D& list, eng::Vec2 a, eng::Vec2 b, float width, const eng::Color& c) {
    eng::Vec2 d = b - a;
    float l = d.length();
    if (l < 0.5f) return;
    eng::Vec2 n{-d.y / l * width * 0.5f, d.x / l * width * 0.5f};
    const eng::Vec2 p[4] = {a - n, b - n, b + n, a + n};
    const eng::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    list.addQuad(p, uv, c);
}

// A world segment on screen, cut at the camera's near side; false when wholly behind.
inline bool project(const eng::Camera& cam, eng::Vec3 a, eng::Vec3 b, eng::Vec2& sa, eng::Vec2& sb) {
    const eng::SceneObject& co = cam.object();
    eng::Vec3 eye = co.position(), fwd = co.forward();
    const float nearDepth = std::max(cam.nearClipPlane, 0.05f) + 0.05f;
    float da = eng::Vec3::dot(a - eye, fwd), db = eng::Vec3::dot(b - eye, fwd);
    if (da < nearDepth && db < nearDepth) return false;
    if (da < nearDepth) a = a + (b - a) * ((nearDepth - da) / (db - da));
    if (db < nearDepth) b = b + (a - b) * ((nearDepth - db) / (da - db));
    eng::Vec3 pa = cam.worldToScreenPoint(a), pb = cam.worldToScreenPoint(b);
    sa = {pa.x, pa.y};
    sb = {pb.x, pb.y};
    return std::isfinite(sa.x) && std::isfinite(sa.y) && std::isfinite(sb.x) && std::isfinite(sb.y);
}

// Projects and draws a world segment when any of it is in front of the camera.
inline void worldLine(eng::DrawList2D& list, const eng::Camera& cam, const eng::Vec3& a, const eng::Vec3& b,
                      float width, const eng::Color& c) {
    eng::Vec2 sa, sb;
    if (project(cam, a, b, sa, sb)) quadLine(list, sa, sb, width, c);
}

// Calls draw in every overlay pass while shown; a world without rendering shows nothing.
class Hook {
public:
    bool shown() const { return shown_; }
    void show(eng::World& world, bool on, std::function<void(eng::DrawList2D&)> draw) {
        auto* rs = world.findSystem<eng::RenderSystem>();
        if (on && !shown_ && rs) {
            id_ = rs->onBuildOverlay.add(std::move(draw));
            shown_ = true;
        } else if (!on && shown_ && rs) {
            rs->onBuildOverlay.remove(id_);
            shown_ = false;
        }
    }
    void remove(eng::World& world) {
        if (shown_)
            if (auto* rs = world.findSystem<eng::RenderSystem>()) rs->onBuildOverlay.remove(id_);
        shown_ = false;
    }

private:
    eng::EventId id_ = 0;
    bool shown_ = false;
};

}  // namespace taxi::overlay

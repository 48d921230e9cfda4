// Canvas scaling from the reference resolution.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace eng {

// Derives the mapping between screen pixels and canvas units: the screen size gives a scale in
// pixels per unit, and the root rectangle, the root map and both conversions build on those two.
// They are computed anew at each call, so changed settings take effect at once.
void Canvas::onCreate() {
    if (!object().getComponent<RectTransform>()) object().addComponent<RectTransform>();
}

RectTransform* Canvas::rectTransform() const { return object().getComponent<RectTransform>(); }

Vec2 Canvas::screenSize() const {
    if (override_.x > 0 && override_.y > 0) return override_;
    if (UiSystem* ui = world().findSystem<UiSystem>()) return ui->screenSize();
    return RectTransform::defaultScreenSize();
}

float Canvas::scaleFactor() const {
    // The floor keeps the divisions by the scale in rootRect finite and rootMap invertible.
    if (!scaleWithScreen) return constantScale > 1e-4f ? constantScale : 1e-4f;
    Vec2 s = screenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || s.x <= 0 || s.y <= 0) return 1.0f;
    if (screenMatch == ScreenMatch::Expand)
        return std::min(s.x / referenceResolution.x, s.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending logarithms treats doubling and halving as equal: ratios 2 and 0.5 at m = 0.5 give
    // 1, where a plain average would give 1.25.
    float lw = std::log2(s.x / referenceResolution.x), lh = std::log2(s.y / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

Rect Canvas::rootRect() const {
    Vec2 s = screenSize();
    float k = scaleFactor();
    return {-s.x * 0.5f / k, -s.y * 0.5f / k, s.x / k, s.y / k};
}

Affine2 Canvas::rootMap() const {
    Vec2 s = screenSize();
    float k = scaleFactor();
    return Affine2::translation({s.x * 0.5f, s.y * 0.5f}) * Affine2::scaling({k, k});
}

Vec2 Canvas::screenToCanvas(Vec2 pixels) const { return rootMap().inverse().apply(pixels); }
Vec2 Canvas::canvasToScreen(Vec2 units) const { return rootMap().apply(units); }

}  // namespace eng

// Anchored rectangle layout; computed on demand by walking up to the canvas.
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace eng {

// Computes rectangles and screen maps afresh on each call by recursing through the parent
// elements, so a changed anchor or size shows up at once with nothing to invalidate. The recursion
// ends at a root canvas, which supplies its own rectangle and map, or at an element without a
// parent, which is laid out in the screen. rectIn and mapIn hold the arithmetic for a single
// level.
Vec3 RectTransform::localScale() const { return object().localScale(); }
void RectTransform::setLocalScale(const Vec3& s) { object().setLocalScale(s); }

RectTransform* RectTransform::parentRect() const {
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (auto* rt = p->getComponent<RectTransform>()) return rt;
    return nullptr;
}

Canvas* RectTransform::canvas() const { return object().getComponentInParent<Canvas>(); }

Vec2 RectTransform::defaultScreenSize() { return {1280.0f, 720.0f}; }

Rect RectTransform::rectIn(const RectTransform& rt, const Rect& p) {
    // The anchors give a share of the parent and sizeDelta adds to it: parent 800, anchors 0 to 1
    // and sizeDelta -20 give 780, and a pivot of 0.5 then puts the left edge at -390.
    float w = p.width * (rt.anchorMax.x - rt.anchorMin.x) + rt.sizeDelta.x;
    float h = p.height * (rt.anchorMax.y - rt.anchorMin.y) + rt.sizeDelta.y;
    return {-rt.pivot.x * w, -rt.pivot.y * h, w, h};
}

Affine2 RectTransform::mapIn(const RectTransform& rt, const Affine2& parentMap, const Rect& p) {
    Vec2 amin{p.x + p.width * rt.anchorMin.x, p.y + p.height * rt.anchorMin.y};
    Vec2 amax{p.x + p.width * rt.anchorMax.x, p.y + p.height * rt.anchorMax.y};
    // The pivot picks its point between the two anchors; when they coincide this is simply the
    // anchor plus anchoredPosition.
    Vec2 pos{amin.x + (amax.x - amin.x) * rt.pivot.x + rt.anchoredPosition.x,
             amin.y + (amax.y - amin.y) * rt.pivot.y + rt.anchoredPosition.y};
    Vec3 s = rt.object().localScale();
    // Scale and rotation act first, about the pivot, since that is the origin of own units; only
    // then is the result moved into the parent.
    return parentMap * Affine2::translation(pos) * Affine2::rotation(rt.rotation) *
           Affine2::scaling({s.x, s.y});
}

void RectTransform::parentSpace(Affine2& map, Rect& r) const {
    if (RectTransform* p = parentRect()) {
        map = p->localToScreen();
        r = p->rect();
        return;
    }
    map = Affine2{};
    Vec2 screen = defaultScreenSize();
    if (Canvas* c = canvas()) screen = c->screenSize();
    r = {0, 0, screen.x, screen.y};
}

Rect RectTransform::rect() const {
    // Only a canvas at the top of the tree sets its own size; one nested under another element is
    // laid out like any child.
    if (auto* c = object().getComponent<Canvas>(); c && !parentRect()) return c->rootRect();
    Affine2 m;
    Rect p;
    parentSpace(m, p);
    return rectIn(*this, p);
}

void RectTransform::setSize(Vec2 size) {
    Vec2 now = this->size();
    // Adding the difference leaves the anchors' share alone: stretched over 800 with sizeDelta 0,
    // a size of 300 makes it -500.
    sizeDelta += size - now;
}

void RectTransform::fillParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

Affine2 RectTransform::localToScreen() const {
    if (auto* c = object().getComponent<Canvas>(); c && !parentRect()) return c->rootMap();
    Affine2 m;
    Rect p;
    parentSpace(m, p);
    return mapIn(*this, m, p);
}

std::array<Vec2, 4> RectTransform::worldCorners() const {
    Affine2 m = localToScreen();
    Rect r = rect();
    return {m.apply({r.x, r.y}), m.apply({r.xMax(), r.y}), m.apply({r.xMax(), r.yMax()}),
            m.apply({r.x, r.yMax()})};
}

Vec2 RectTransform::worldPosition() const { return localToScreen().apply({0, 0}); }

Rect RectTransform::screenRect() const {
    auto c = worldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    // Takes all four corners, because under rotation any of them can be the outermost.
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 RectTransform::screenToLocal(Vec2 pixels) const { return localToScreen().inverse().apply(pixels); }

bool RectTransform::containsScreenPoint(Vec2 pixels) const {
    Affine2 m = localToScreen();
    // A scale of 0 flattens the element to nothing, and such a map has no inverse.
    if (!m.invertible()) return false;
    return rect().contains(m.inverse().apply(pixels));
}

}  // namespace eng

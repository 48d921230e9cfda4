// Scrolling with a rubber band past the ends and a critically damped spring back.
#include "engine/ui/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {
// Keeps a column of rows scrolling inside a viewport, with the content's anchoredPosition.y as the
// scroll position: 0 at the top, maxScroll at the bottom. Drag events write that position
// directly, while onFrame lays out the rows and then either measures the drag's speed or, with no
// drag, lets the content coast or spring back. velocity_ links the two, so a release carries on at
// the finger's pace.
float rubber(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // Grows ever more slowly towards viewSize: with a view of 400, a pull of 400 past the end
    // shows as about 142. The last factor restores the sign.
    return (1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step has reached or passed the target; stopping there prevents a swing to the
    // other side.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0.0f;
    }
    return out;
}
}  // namespace

void ScrollList::onCreate() {
    if (!object().getComponent<RectTransform>()) object().addComponent<RectTransform>();
    if (!viewport) viewport = object().getComponent<RectTransform>();
    if (RectTransform* v = view()) v->clipChildren = true;
}

RectTransform* ScrollList::view() const {
    if (RectTransform* v = viewport.get()) return v;
    return object().getComponent<RectTransform>();
}

float ScrollList::viewHeight() const {
    RectTransform* v = view();
    return v ? v->rect().height : 0.0f;
}

float ScrollList::scrollPosition() const {
    RectTransform* c = content.get();
    return c ? c->anchoredPosition.y : 0.0f;
}

void ScrollList::setScrollPosition(float y) {
    if (RectTransform* c = content.get()) c->anchoredPosition.y = std::isfinite(y) ? y : 0.0f;
}

float ScrollList::maxScroll() const {
    RectTransform* c = content.get();
    if (!c) return 0.0f;
    // Content shorter than the view gives 0, so it cannot scroll.
    return std::max(0.0f, c->rect().height - viewHeight());
}

float ScrollList::outOfBounds(float y) const {
    if (y < 0.0f) return y;
    float m = maxScroll();
    if (y > m) return y - m;
    return 0.0f;
}

float ScrollList::verticalNormalizedPosition() const {
    float m = maxScroll();
    // 1 is the top: with a range of 600, position 150 reads 0.75. Content that fits also reads 1.
    return m > 0.0f ? 1.0f - std::clamp(scrollPosition() / m, 0.0f, 1.0f) : 1.0f;
}

void ScrollList::setVerticalNormalizedPosition(float t) {
    setScrollPosition((1.0f - std::clamp(t, 0.0f, 1.0f)) * maxScroll());
    velocity_ = 0.0f;
}

void ScrollList::layoutRows() {
    RectTransform* c = content.get();
    if (!c || !autoLayout) return;
    // Content hangs from the top of the viewport, as wide as it.
    c->anchorMin = {0, 1};
    c->anchorMax = {1, 1};
    c->pivot = {0.5f, 1};
    float y = -paddingTop;
    bool any = false;
    for (SceneObject* child : c->object().children()) {
        // Hidden and dying rows take no space, so the rows below close up.
        if (!child->activeSelf() || child->pendingDestroy()) continue;
        RectTransform* r = child->getComponent<RectTransform>();
        if (!r) continue;
        float h = r->rect().height * std::fabs(child->localScale().y);
        r->anchorMin.y = r->anchorMax.y = 1.0f;
        r->pivot.y = 1.0f;
        r->anchoredPosition.y = y;
        y -= h + spacing;
        any = true;
    }
    // Takes back the gap after the last row. Two rows of 40 with spacing 5 and paddings of 10
    // leave y at -95, so the content is 105 high.
    if (any) y += spacing;
    c->sizeDelta.y = -y + paddingBottom;
}

void ScrollList::onFrame() {
    // Runs first so that the bounds used below match the current rows.
    layoutRows();
    RectTransform* c = content.get();
    if (!c) return;
    float dt = world().clock().unscaledDeltaTime;
    float y = scrollPosition();
    if (!dragging_) {
        float off = outOfBounds(y);
        if (off != 0.0f && elastic) {
            // y - off is the nearer end: at 650 with a maximum of 600 the target is 600. The
            // coasting speed carries over into the spring.
            y = smoothDamp(y, y - off, velocity_, elasticity, dt);
            if (std::fabs(velocity_) < 1.0f) velocity_ = 0.0f;
        } else if (inertia && velocity_ != 0.0f) {
            // Raising the rate to dt makes the slowdown independent of frame rate: two half-second
            // steps lose as much speed as one full second.
            velocity_ *= std::pow(decelerationRate, dt);
            if (std::fabs(velocity_) < 1.0f) velocity_ = 0.0f;
            y += velocity_ * dt;
        } else {
            velocity_ = 0.0f;
        }
        if (!elastic) y = std::clamp(y, 0.0f, maxScroll());
        setScrollPosition(y);
    } else if (inertia && dt > 0.0f) {
        float v = (y - previous_) / dt;
        // Blends in each frame's speed, 20% of it at dt = 0.02, so one jerky frame does not decide
        // the throw.
        velocity_ = velocity_ + (v - velocity_) * std::min(1.0f, dt * 10.0f);
    }
    previous_ = scrollPosition();
}

void ScrollList::onPointerDown(const PointerEvent&) { velocity_ = 0.0f; }

void ScrollList::onBeginDrag(const PointerEvent& e) {
    RectTransform* v = view();
    if (!v || !content) return;
    dragging_ = true;
    velocity_ = 0.0f;
    // Measured in the viewport, which stays put; the content's own units move along with the drag.
    dragStartPointer_ = v->screenToLocal(e.position).y;
    dragStartContent_ = scrollPosition();
    previous_ = dragStartContent_;
}

void ScrollList::onDrag(const PointerEvent& e) {
    RectTransform* v = view();
    if (!dragging_ || !v) return;
    // Worked out from the start of the drag, not from the last position, so the rubber band's
    // damping does not build up from event to event.
    float y = dragStartContent_ + (v->screenToLocal(e.position).y - dragStartPointer_);
    float off = outOfBounds(y);
    if (off != 0.0f) y = elastic ? (y - off) + rubber(off, viewHeight()) : y - off;
    setScrollPosition(y);
}

// velocity_ is kept, and the next onFrame coasts on it.
void ScrollList::onEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollList::onScroll(const PointerEvent& e) {
    float y = scrollPosition() - e.scrollDelta.y * scrollSensitivity;
    // The wheel stops dead at the ends, without the rubber band.
    setScrollPosition(std::clamp(y, 0.0f, maxScroll()));
    velocity_ = 0.0f;
}

}  // namespace eng

// Slider value, visuals and pointer handling.
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// Sorting the limits first lets minValue be larger than maxValue, which std::clamp itself does not
// allow.
float Slider::clampValue(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // This has to come before the clamp: NaN fails both of its comparisons and would pass straight
    // through into value_.
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::nearbyint(v);
    return v;
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
    updateVisuals();
}

void Slider::setValue(float v) {
    float old = value_;
    setValueWithoutNotify(v);
    // The comparison uses the clamped value, so asking for 5 on a 0..1 slider already at 1 raises
    // nothing. Listeners run after the visuals have been updated.
    if (value_ != old) onValueChanged.invoke(value_);
}

// Also works with swapped limits: min 10, max 0 and value 2.5 give -7.5 / -10 = 0.75. A range of
// almost zero returns 0 instead of dividing by it.
float Slider::normalizedValue() const {
    if (std::fabs(maxValue - minValue) < 1e-9f) return 0.0f;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
    setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::updateVisuals() {
    float t = normalizedValue();
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    // Only the sliding axis of the anchors is written; the other axis keeps its own setting.
    auto setAxis = [axis](Vec2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
    if (RectTransform* f = fillRect.get()) {
        // With RightToLeft and t = 0.25 the fill spans 0.75 to 1 and the handle sits at 0.75.
        setAxis(f->anchorMin, reversed ? 1.0f - t : 0.0f);
        setAxis(f->anchorMax, reversed ? 1.0f : t);
    }
    if (RectTransform* h = handleRect.get()) {
        float at = reversed ? 1.0f - t : t;
        setAxis(h->anchorMin, at);
        setAxis(h->anchorMax, at);
    }
}

void Slider::onFrame() {
    // Fields may have been changed directly (min, max, whole numbers).
    float v = clampValue(value_);
    // Goes through setValue, so listeners also hear of a change caused by new limits.
    if (v != value_) setValue(v);
    updateVisuals();
    Selectable::onFrame();
}

void Slider::setFromPointer(Vec2 pixels) {
    if (!isInteractable()) return;
    RectTransform* area = nullptr;
    // The fill's parent is the measuring area because the fill's anchors are fractions of that
    // parent; the slider's own rectangle is the fallback.
    if (RectTransform* f = fillRect.get()) area = f->parentRect();
    if (!area) area = rectTransform();
    if (!area) return;
    Rect r = area->rect();
    Vec2 p = area->screenToLocal(pixels);
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    // Subtracting the rectangle's origin makes t a fraction of its length: x = -100, width 200 and
    // p.x = 50 give 0.75, which RightToLeft turns into 0.25. Positions past the ends are clamped
    // in setNormalizedValue.
    float t = horizontal ? (r.width > 0 ? (p.x - r.x) / r.width : 0.0f)
                         : (r.height > 0 ? (p.y - r.y) / r.height : 0.0f);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
    setNormalizedValue(t);
}

void Slider::onPointerDown(const PointerEvent& e) {
    Selectable::onPointerDown(e);
    setFromPointer(e.position);
}

void Slider::onDrag(const PointerEvent& e) { setFromPointer(e.position); }

}  // namespace eng

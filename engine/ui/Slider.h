// A slider: a value between a minimum and a maximum, set by touching or dragging along it; a fill
// rectangle and a handle show it.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Selectable.h"

namespace eng {

class RectTransform;

class Slider : public Selectable, public DragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;    // stretched from the start to the value
    Ref<RectTransform> handleRect;  // placed at the value
    Event<float> onValueChanged;

    float value() const { return value_; }
    void setValue(float v);  // raises onValueChanged when it changes
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void onFrame() override;
    void onPointerDown(const PointerEvent& e) override;
    float dragThreshold() const override { return 0.0f; }
    void onDrag(const PointerEvent& e) override;

private:
    float clampValue(float v) const;
    void updateVisuals();
    void setFromPointer(Vec2 pixels);
    float value_ = 0.0f;
};

}  // namespace eng

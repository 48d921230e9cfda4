// A vertical scrolling list: a viewport (clipped) showing part of a taller content rectangle,
// scrolled by dragging (with inertia) and by the mouse wheel, springing back past the ends.
// With autoLayout the active children of the content are stacked top to bottom and the content
// grows to hold them (rows cloned from a template just appear in order).
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class RectTransform;

class ScrollList : public Behaviour, public DragHandler, public ScrollHandler, public PointerDownHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // own rectangle when not set
    bool elastic = true;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 40.0f;  // units per wheel step
    bool autoLayout = true;
    float spacing = 0.0f;
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;

    void onCreate() override;
    void onFrame() override;

    // 0 at the top, growing as the content moves up; 0..maxScroll() when at rest.
    float scrollPosition() const;
    void setScrollPosition(float y);
    float maxScroll() const;
    // 1 at the top, 0 at the bottom.
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float t);
    float velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }
    // Lays out the rows now (also done every frame).
    void layoutRows();

    void onPointerDown(const PointerEvent& e) override;
    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;
    void onScroll(const PointerEvent& e) override;

private:
    float viewHeight() const;
    float outOfBounds(float y) const;  // how far y lies past an end (signed), 0 inside
    RectTransform* view() const;
    bool dragging_ = false;
    float dragStartPointer_ = 0.0f;
    float dragStartContent_ = 0.0f;
    float velocity_ = 0.0f;
    float previous_ = 0.0f;
};

}  // namespace eng

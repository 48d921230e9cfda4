// The root of an interface tree: scales its reference resolution to the screen (blend of matching
// width and height) and is drawn over the 3D view in sort order.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Affine2.h"

namespace eng {

class RectTransform;

class Canvas : public Behaviour {
public:
    Vec2 referenceResolution{1920.0f, 1080.0f};
    // Expand keeps the whole reference area on screen whatever the screen's shape: the smaller of
    // the width's and the height's scale, so a wide phone gets room at the sides and a tablet at top
    // and bottom, and nothing laid out for the reference runs off or overlaps. WidthOrHeight blends
    // the two scales by matchWidthOrHeight.
    enum class ScreenMatch { Expand, WidthOrHeight };
    ScreenMatch screenMatch = ScreenMatch::Expand;
    // 0 matches the width, 1 the height, in between a logarithmic blend (WidthOrHeight only).
    float matchWidthOrHeight = 0.5f;
    bool scaleWithScreen = true;
    float constantScale = 1.0f;  // used when scaleWithScreen is off
    int sortOrder = 0;           // higher draws later and is touched first

    Canvas() { listAs<Canvas>(); }
    void onCreate() override;

    RectTransform* rectTransform() const;
    // Pixels per reference unit.
    float scaleFactor() const;
    // The screen in pixels (from the UI system, else a default 1280x720).
    Vec2 screenSize() const;
    // The canvas rectangle in reference units, centred on the screen centre.
    Rect rootRect() const;
    Affine2 rootMap() const;
    // Between screen pixels and canvas units (origin at the canvas centre).
    Vec2 screenToCanvas(Vec2 pixels) const;
    Vec2 canvasToScreen(Vec2 units) const;
    // Overrides the screen size (tests, or when no UI system runs).
    void setScreenSizeOverride(Vec2 pixels) { override_ = pixels; }

private:
    Vec2 override_{};
};

}  // namespace eng

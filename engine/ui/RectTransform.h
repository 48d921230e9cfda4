// Rectangle layout of an interface element: anchors in the parent rectangle, pivot, anchored
// position, size delta, the object's local scale and a rotation about the screen axis.
// Units are the canvas's reference units; world corners are screen pixels (origin bottom left).
#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Affine2.h"

namespace eng {

class Canvas;

class RectTransform : public Behaviour {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100.0f, 100.0f};
    float rotation = 0.0f;      // degrees, counter-clockwise on screen
    bool clipChildren = false;  // children are drawn and touched only inside this rectangle

    // The object's local scale (z kept for tweens of 3D scale).
    Vec3 localScale() const;
    void setLocalScale(const Vec3& s);

    // Nearest ancestor element, or null at the top of an interface tree.
    RectTransform* parentRect() const;
    // The canvas this element belongs to (self included), or null.
    Canvas* canvas() const;

    // The rectangle in its own units, origin at the pivot.
    Rect rect() const;
    Vec2 size() const {
        Rect r = rect();
        return {r.width, r.height};
    }
    // Sets sizeDelta so that the rectangle gets this size under the current anchors.
    void setSize(Vec2 size);
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Stretch over the whole parent.
    void fillParent();

    // Map from this element's own units to screen pixels.
    Affine2 localToScreen() const;
    // Corners in pixels, counter-clockwise from bottom left.
    std::array<Vec2, 4> worldCorners() const;
    // The pivot in pixels.
    Vec2 worldPosition() const;
    // Pixel bounding box of the corners.
    Rect screenRect() const;
    Vec2 screenToLocal(Vec2 pixels) const;
    bool containsScreenPoint(Vec2 pixels) const;

    // Layout step used by the canvas walk: the own rectangle and map given the parent's.
    static Rect rectIn(const RectTransform& rt, const Rect& parentRect);
    static Affine2 mapIn(const RectTransform& rt, const Affine2& parentMap, const Rect& parentRect);
    // The screen used for elements outside any canvas and for canvases without a UI system.
    static Vec2 defaultScreenSize();

private:
    void parentSpace(Affine2& map, Rect& rect) const;
};

}  // namespace eng

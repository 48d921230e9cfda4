// Pointer events of the interface. A behaviour receives an event by deriving from its handler;
// the event goes to the first object, from the touched element up through its ancestors, that has
// a handler for it, and there to every handler of that object.
// Pointer ids: -1 the mouse, 0.. the fingers (Input's fingerId).
#pragma once

#include "engine/core/Math.h"

namespace eng {

class SceneObject;

struct PointerEvent {
    int pointerId = -1;
    Vec2 position;       // pixels, origin bottom left
    Vec2 delta;          // pixels moved since the last frame
    Vec2 pressPosition;  // where it went down
    Vec2 scrollDelta;    // wheel steps this frame
    bool dragging = false;
    SceneObject* hit = nullptr;  // topmost element under the pointer, or null
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};
// Goes to the object that received the down, wherever the pointer is now.
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEvent& e) = 0;
};
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(const PointerEvent& e) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(const PointerEvent& e) = 0;
};
// Down and up over the same object, with no drag started in between.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent& e) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    // Pixels the pointer must move before the drag begins.
    virtual float dragThreshold() const { return 10.0f; }
    virtual void onBeginDrag(const PointerEvent& e) {}
    virtual void onDrag(const PointerEvent& e) = 0;
    virtual void onEndDrag(const PointerEvent& e) {}
};
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void onScroll(const PointerEvent& e) = 0;
};

}  // namespace eng

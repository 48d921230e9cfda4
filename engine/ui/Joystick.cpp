// Joystick input from the finger's offset to the background centre.
#include "engine/ui/Joystick.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// Follows one pointer from press to release and turns its offset from the background's centre into
// a vector of length at most 1, which also places the handle. Release and disabling both go
// through reset, which zeroes the input, frees the pointer and centres the handle.
void Joystick::onCreate() {
    if (!object().getComponent<RectTransform>()) object().addComponent<RectTransform>();
    if (!background) background = object().getComponent<RectTransform>();
}

void Joystick::onDisable() { reset(); }

void Joystick::reset() {
    input_ = {};
    pointer_ = kNone;
    if (RectTransform* h = handle.get()) h->anchoredPosition = {};
}

void Joystick::follow(Vec2 pixels) {
    RectTransform* bg = background.get();
    if (!bg) return;
    Rect r = bg->rect();
    Vec2 radius{r.width * 0.5f, r.height * 0.5f};
    if (radius.x <= 0 || radius.y <= 0) return;
    Vec2 local = bg->screenToLocal(pixels) - r.center();
    Vec2 in{local.x / radius.x, local.y / radius.y};
    if (axes == Axes::HorizontalOnly) in.y = 0;
    if (axes == Axes::VerticalOnly) in.x = 0;
    // Measured after the unused axis is dropped, so sideways drift neither passes the dead zone
    // nor shortens the wanted axis.
    float m = in.length();
    if (m > deadZone) {
        // An offset of 1.5 radii reads 1; shorter ones pass unscaled.
        if (m > 1.0f) in = in / m;
    } else {
        in = {};
    }
    input_ = in;
    if (RectTransform* h = handle.get())
        h->anchoredPosition = {in.x * radius.x * handleRange, in.y * radius.y * handleRange};
}

void Joystick::onPointerDown(const PointerEvent& e) {
    // A second finger is ignored until the first one lifts.
    if (pointer_ != kNone) return;
    pointer_ = e.pointerId;
    follow(e.position);
}

void Joystick::onDrag(const PointerEvent& e) {
    if (e.pointerId == pointer_) follow(e.position);
}

void Joystick::onPointerUp(const PointerEvent& e) {
    if (e.pointerId == pointer_) reset();
}

}  // namespace eng

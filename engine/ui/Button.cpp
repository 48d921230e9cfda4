// Button events.
#include "engine/ui/Button.h"

namespace eng {

// Turns pointer callbacks into button events: the Selectable handler runs first, then the matching
// event fires unconditionally, while a pointer click takes the same checked path as a click made
// from code.
void Button::click() {
    if (isActiveAndEnabled() && isInteractable()) onClick.invoke();
}

void Button::onPointerDown(const PointerEvent& e) {
    Selectable::onPointerDown(e);
    onPress.invoke();
}
void Button::onPointerUp(const PointerEvent& e) {
    Selectable::onPointerUp(e);
    onRelease.invoke();
}
void Button::onPointerEnter(const PointerEvent& e) {
    Selectable::onPointerEnter(e);
    onHoverEnter.invoke();
}
void Button::onPointerExit(const PointerEvent& e) {
    Selectable::onPointerExit(e);
    onHoverExit.invoke();
}
void Button::onPointerClick(const PointerEvent&) { click(); }

}  // namespace eng

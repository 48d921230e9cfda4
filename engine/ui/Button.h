// A button: onClick when pressed and released over it while interactable; press, release, enter
// and exit events for controls held down (fire, brake) fire whether or not it is interactable.
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace eng {

class Button : public Selectable, public PointerClickHandler {
public:
    Event<> onClick;
    Event<> onPress;    // pointer down on it
    Event<> onRelease;  // that pointer up again (anywhere)
    Event<> onHoverEnter;
    Event<> onHoverExit;

    // Runs the click as if tapped (when interactable).
    void click();

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerEnter(const PointerEvent& e) override;
    void onPointerExit(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;
};

}  // namespace eng

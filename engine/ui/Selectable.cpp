// Tint states follow pointer and interactable changes every frame (also while the game is paused).
#include "engine/ui/Selectable.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void Selectable::onCreate() {
    // Both steps only fill gaps: an existing RectTransform is kept, and a targetGraphic assigned
    // beforehand is not replaced by the object's own Graphic.
    if (!object().getComponent<RectTransform>()) object().addComponent<RectTransform>();
    if (!targetGraphic) targetGraphic = object().getComponent<Graphic>();
}

RectTransform* Selectable::rectTransform() const { return object().getComponent<RectTransform>(); }

bool Selectable::isInteractable() const { return interactable && FadeGroup::allowsInteraction(object()); }

// The first match wins: disabled, then pressed, then hovered. A control that is pressed while a
// fade group blocks it therefore shows disabledColor.
void Selectable::applyTint() {
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic.get();
    if (!g) return;
    if (!isInteractable())
        g->tint = disabledColor;
    else if (pressed_)
        g->tint = pressedColor;
    else if (hovered_)
        g->tint = highlightedColor;
    else
        g->tint = normalColor;
}

// Changes to interactable or to a fade group do not call applyTint, so the tint is worked out
// again each frame.
void Selectable::onFrame() { applyTint(); }

void Selectable::onDisable() {
    // Cleared here so that an old press or hover does not colour the control when it is enabled
    // again.
    pressed_ = hovered_ = false;
    // Written directly because applyTint could pick disabledColor for a control that is not
    // interactable.
    if (Graphic* g = targetGraphic.get(); g && transition == Transition::ColorTint) g->tint = normalColor;
}

void Selectable::onPointerDown(const PointerEvent&) {
    pressed_ = true;
    applyTint();
}
void Selectable::onPointerUp(const PointerEvent&) {
    pressed_ = false;
    applyTint();
}
void Selectable::onPointerEnter(const PointerEvent&) {
    hovered_ = true;
    applyTint();
}
void Selectable::onPointerExit(const PointerEvent&) {
    hovered_ = false;
    applyTint();
}

}  // namespace eng

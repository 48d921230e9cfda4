// One opacity and one touch switch for an element and everything below it.
#pragma once

#include "engine/scene/Behaviour.h"

namespace eng {

class SceneObject;

class FadeGroup : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;   // controls below react to touches
    bool blocksTouches = true;  // elements below catch touches (off: touches pass through)
    bool ignoreParentGroups = false;

    // Both switches together: the element receives touches or not.
    void setTouchable(bool on) {
        interactable = on;
        blocksTouches = on;
    }
    bool touchable() const { return interactable && blocksTouches; }

    // Product of the alphas of the enabled groups on o and above it.
    static float effectiveAlpha(const SceneObject& o);
    static bool allowsTouches(const SceneObject& o);
    static bool allowsInteraction(const SceneObject& o);
};

}  // namespace eng

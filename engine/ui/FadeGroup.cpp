// Fade groups combine up the hierarchy until one ignores its parents.
#include "engine/ui/FadeGroup.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"

namespace eng {

namespace {
// Climbs from an element through its parents and hands each enabled FadeGroup to a callback, until
// the callback returns false or an object with an ignoreParentGroups group has been handled. Alpha
// multiplies along the way, so 0.5 under 0.5 gives 0.25, while the two switch queries stop at the
// first refusal. With no groups, alpha is 1 and both switches allow.
template <class F>
void walk(const SceneObject& o, F&& f) {
    for (const SceneObject* p = &o; p; p = p->parent()) {
        bool stop = false;
        for (FadeGroup* g : p->getComponents<FadeGroup>()) {
            if (!g->enabled()) continue;
            if (!f(*g)) return;
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) return;
    }
}
}  // namespace

float FadeGroup::effectiveAlpha(const SceneObject& o) {
    float a = 1.0f;
    walk(o, [&](const FadeGroup& g) {
        a *= std::clamp(g.alpha, 0.0f, 1.0f);
        return true;
    });
    return a;
}

bool FadeGroup::allowsTouches(const SceneObject& o) {
    bool ok = true;
    walk(o, [&](const FadeGroup& g) {
        if (!g.blocksTouches) ok = false;
        return ok;
    });
    return ok;
}

bool FadeGroup::allowsInteraction(const SceneObject& o) {
    bool ok = true;
    walk(o, [&](const FadeGroup& g) {
        if (!g.interactable) ok = false;
        return ok;
    });
    return ok;
}

}  // namespace eng

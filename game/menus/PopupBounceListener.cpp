// Popup requests turned into bounces.
#include "game/menus/PopupBounceListener.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "game/menus/UIAnimator.h"

namespace taxi {

// Plays a scale bounce on the control named in each popup request while the listener is enabled;
// null controls and controls without a RectTransform are passed over.
void PopupBounceListener::onEnable() {
    subs_.add(GameSignals::of(world()).popupRequest, [](eng::SceneObject* control) {
        if (!control) return;
        if (auto* rt = control->getComponent<eng::RectTransform>()) UIAnimator::PopupBounce(rt);
    });
}

void PopupBounceListener::onDisable() { subs_.clear(); }

}  // namespace taxi

// An element that makes room for a panel above it.
#include "game/hud/MoveBelowWhileShown.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace taxi {

void MoveBelowWhileShown::onCreate() {
    if (auto* rt = object().getComponent<eng::RectTransform>()) restY_ = rt->anchoredPosition.y;
}

bool MoveBelowWhileShown::panelShown() const {
    const eng::SceneObject* p = panel.get();
    return p && p->activeInHierarchy();
}

// Shown again (a new chase), it starts where it belongs rather than gliding across the panel.
void MoveBelowWhileShown::onEnable() {
    if (auto* rt = object().getComponent<eng::RectTransform>())
        rt->anchoredPosition.y = TargetY(restY_, shift, panelShown());
}

void MoveBelowWhileShown::onAfterFrame() {
    auto* rt = object().getComponent<eng::RectTransform>();
    if (!rt) return;
    const float target = TargetY(restY_, shift, panelShown());
    const float k = std::clamp(speed * time().deltaTime, 0.0f, 1.0f);
    float& y = rt->anchoredPosition.y;
    y += (target - y) * k;
    if (std::abs(target - y) < 0.5f) y = target;
}

}  // namespace taxi

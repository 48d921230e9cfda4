// A banner that slides down from just above the top edge of the screen to its rest position, and
// back up (then hides).
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/tween/Ease.h"

namespace eng {
class RectTransform;
}

namespace taxi {

class PanelSlideAnimator : public eng::Behaviour {
public:
    float duration = 0.4f;
    eng::Ease showEase = eng::Ease::OutCubic;
    eng::Ease hideEase = eng::Ease::InCubic;

    eng::Ref<eng::RectTransform> _rect;
    eng::Ref<eng::RectTransform> _canvasRect;
    eng::Vec2 _restPos{};
    bool _initialized = false;

    void onCreate() override;

    void Init();
    eng::Vec2 GetTopOffscreenPos();
    void ShowAnimated();
    void HideAnimated();
};

}  // namespace taxi

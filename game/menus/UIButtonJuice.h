// Press feel of one button: it shrinks while held and springs back with a small overshoot when
// released or left, with a click sound on press.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace eng {
class RectTransform;
}

namespace taxi {

class UIButtonJuice : public eng::Behaviour,
                      public eng::PointerDownHandler,
                      public eng::PointerUpHandler,
                      public eng::PointerExitHandler {
public:
    eng::Ref<eng::RectTransform> rt;
    eng::Vec3 baseScale{1, 1, 1};
    bool pressed = false;

    void onCreate() override;
    void onDisable() override;
    void onPointerDown(const eng::PointerEvent& e) override;
    void onPointerUp(const eng::PointerEvent& e) override;
    void onPointerExit(const eng::PointerEvent& e) override;

    void PlayReleaseBounce();
};

}  // namespace taxi

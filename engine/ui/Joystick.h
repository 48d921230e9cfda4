// An on-screen joystick: a finger held on the background moves the handle; horizontal() and
// vertical() read -1..1 (zero inside the dead zone), and return to 0 when the finger lifts.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class RectTransform;

class Joystick : public Behaviour, public PointerDownHandler, public PointerUpHandler, public DragHandler {
public:
    enum class Axes { Both, HorizontalOnly, VerticalOnly };

    float handleRange = 1.0f;  // how far the handle moves, in background radii
    float deadZone = 0.0f;     // input magnitude below this reads 0
    Axes axes = Axes::Both;
    Ref<RectTransform> background;  // own rectangle when not set
    Ref<RectTransform> handle;

    float horizontal() const { return input_.x; }
    float vertical() const { return input_.y; }
    Vec2 direction() const { return input_; }
    bool held() const { return pointer_ != kNone; }

    void onCreate() override;
    void onDisable() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    float dragThreshold() const override { return 0.0f; }
    void onDrag(const PointerEvent& e) override;

private:
    static constexpr int kNone = -1000;
    void follow(Vec2 pixels);
    void reset();
    Vec2 input_{};
    int pointer_ = kNone;
};

}  // namespace eng

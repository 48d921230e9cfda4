// The touch brake pedal: held brakes the player's car; released idles it (throttle back to 0 too).
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/ui/PointerEvents.h"

namespace taxi {

class EnterCar;

class MobileBrakeButton : public eng::Behaviour,
                          public eng::PointerDownHandler,
                          public eng::PointerUpHandler {
public:
    void onPointerDown(const eng::PointerEvent& e) override;
    void onPointerUp(const eng::PointerEvent& e) override;

private:
    EnterCar* playerEntry() const;
};

}  // namespace taxi

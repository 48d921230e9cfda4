// The touch exit button: its click asks the player's car entry logic to leave the car.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Button;
}

namespace taxi {

class ExitButton : public eng::Behaviour {
public:
    void onFirstFrame() override;
    void onDestroy() override;
    // The click: the "Player" object's EnterCar leaves its car.
    void OnClick();

private:
    eng::Ref<eng::Button> button_;
    eng::EventId clickId_ = 0;
};

}  // namespace taxi

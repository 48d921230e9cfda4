// Shows the teleport button while the car the player drives is stuck; a click teleports it.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Button;
}

namespace taxi {

class CarController;
class EnterCar;

class CarStuckUI : public eng::Behaviour {
public:
    eng::Ref<EnterCar> enterCar;  // found in the scene when empty
    eng::Ref<eng::Button> teleportButton;

    CarController* watchedCar() const { return watched_.get(); }
    bool buttonVisible() const;
    void OnTeleportClicked();

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDestroy() override;

private:
    void bindButton();
    void watch(CarController* car);
    void unwatch();
    void showButton(bool on, bool animate);

    eng::Ref<CarController> watched_;
    eng::EventId stuckId_ = 0;
    eng::Ref<eng::Button> boundButton_;
    eng::EventId clickId_ = 0;
};

}  // namespace taxi

// The taxi service's own pieces of the in-game interface, built under the HUD canvas: the ride
// panel (status line, amount line, trip timer ring with the type icon; it slides in from the
// top), the coin counter, the passenger locator's marker with its distance, and the message toast.
#pragma once

namespace eng {
class Image;
class RectTransform;
class Scene;
class SceneObject;
class Text;
}  // namespace eng

namespace taxi {

struct TaxiPictures;

struct TaxiHudObjects {
    eng::SceneObject* ridePanel = nullptr;  // "RidePanel"
    eng::Text* statusText = nullptr;
    eng::Text* rewardAmountText = nullptr;
    eng::Image* circleTimer = nullptr;
    eng::Image* passengerIcon = nullptr;
    eng::RectTransform* coinCounter = nullptr;  // "CoinCounter"
    eng::Text* coinText = nullptr;
    eng::RectTransform* indicatorRoot = nullptr;  // "PassengerIndicator"
    eng::Image* indicatorArrow = nullptr;
    eng::Text* indicatorDistance = nullptr;
    eng::SceneObject* toast = nullptr;  // "PassengerToast"
    eng::Text* toastText = nullptr;
};

class TaxiHud {
public:
    // pictures may be null (no renderer to keep them): the pieces are then plain shapes.
    static TaxiHudObjects build(eng::Scene& scene, eng::SceneObject* canvas, const TaxiPictures* pictures);
};

}  // namespace taxi

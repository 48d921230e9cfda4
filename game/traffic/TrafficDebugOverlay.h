// Developer overlay of the traffic drivers, toggled with F3 (or on from the start when the
// environment variable TAXI_TRAFFIC_DEBUG is set): the seven sensor rays of every car near the
// camera (green clear, red hit), the look-ahead waypoints (yellow), the steering target (cyan), and
// the status text of the nearest car in the top left corner.
#pragma once

#include "engine/input/Input.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/common/OverlayDrawing.h"

namespace eng {
struct DrawList2D;
class Text;
class SceneObject;
}  // namespace eng

namespace taxi {

class CarAI;

class TrafficDebugOverlay : public eng::Behaviour {
public:
    eng::Key toggleKey = eng::Key::F3;
    bool visible = false;
    float maxDistance = 150.0f;  // cars farther from the camera are not drawn
    float lineWidth = 2.0f;      // pixels

    void setVisible(bool on);
    // The car whose status is shown: the nearest to the camera (or to the player without one).
    CarAI* nearestCar() const;
    // The text shown for a car.
    static std::string describe(const CarAI& car);

    void onFirstFrame() override;
    void onFrame() override;
    void onDestroy() override;

private:
    void draw(eng::DrawList2D& list) const;

    eng::Ref<eng::Text> label_;
    eng::Ref<eng::SceneObject> canvas_;
    overlay::Hook hook_;
};

}  // namespace taxi

// Developer overlay of the police, toggled with F4 (or on from the start when the environment
// variable TAXI_POLICE_DEBUG is set): each police car's chase route (orange) and goal waypoint,
// its sight line to the player (green seen, red blocked), its steering target (cyan) and its
// recovery candidates (magenta); the wanted system's status text and the nearest car's state.
#pragma once

#include <string>

#include "engine/input/Input.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/common/OverlayDrawing.h"

namespace eng {
struct DrawList2D;
class Text;
}  // namespace eng

namespace taxi {

class PoliceCarAI;

class PoliceDebugOverlay : public eng::Behaviour {
public:
    eng::Key toggleKey = eng::Key::F4;
    bool visible = false;
    float lineWidth = 2.0f;          // pixels
    eng::Ref<eng::Text> statusText;  // shown only while the overlay is

    void setVisible(bool on);
    // The text shown for a police car.
    static std::string describe(const PoliceCarAI& car);

    void onFirstFrame() override;
    void onFrame() override;
    void onDestroy() override;

private:
    void draw(eng::DrawList2D& list) const;

    overlay::Hook hook_;
    std::string wantedStatus_;
};

}  // namespace taxi

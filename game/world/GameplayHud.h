// The in-game interface of the city: the canvas named "Canvas" with "mobileControls" holding the
// on-foot panel ("foot": joystick, aim, fire, sprint), the driving panel ("drive": steering,
// "gas", "reverse", "brake", "exit"), the enter button "car", "FindPassengerBtn", the stuck
// teleport button "TeleportBtn" and the experience bar "XP-Slider" with its texts "XP" and
// "level"; and the crosshair. Texts are Persian, shaped for plain text elements.
#pragma once

namespace eng {
class Button;
class Joystick;
class Scene;
class SceneObject;
class Slider;
}  // namespace eng

namespace taxi {

class EnterCar;
class PlayerMovement;
class PlayerShooting;

struct HudObjects {
    eng::SceneObject* canvas = nullptr;
    eng::SceneObject* mobileControls = nullptr;
    eng::SceneObject* footControls = nullptr;
    eng::SceneObject* driveControls = nullptr;
    eng::SceneObject* carButton = nullptr;
    eng::Button* findPassengerBtn = nullptr;
    eng::Button* teleportButton = nullptr;
    eng::Slider* xpSlider = nullptr;
    eng::Joystick* joystick = nullptr;
    eng::SceneObject* crosshair = nullptr;
    eng::Button* gas = nullptr;
    eng::Button* reverse = nullptr;
    eng::Button* left = nullptr;
    eng::Button* right = nullptr;
    eng::Button* brake = nullptr;
    eng::Button* exit = nullptr;
    eng::Button* aim = nullptr;
    eng::Button* fire = nullptr;
    eng::Button* sprint = nullptr;
};

class GameplayHud {
public:
    static HudObjects build(eng::Scene& scene);
    // Binds the touch controls to the player's behaviours (any may be null: its buttons stay idle).
    static void bind(const HudObjects& hud, EnterCar* enter, PlayerMovement* movement,
                     PlayerShooting* shooting);
    // Shows the player's record on the experience bar.
    static void refreshXP(const HudObjects& hud);
};

}  // namespace taxi

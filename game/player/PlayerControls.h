// The player's touch controls under the interface's "mobileControls": the on-foot panel ("foot":
// joystick, aim, fire, sprint), the driving panel ("drive": steering, "gas", "reverse", "brake",
// "exit"), the enter button "car", "FindPassengerBtn", the stuck car's "TeleportBtn", and the
// crosshair on the canvas. Texts are Persian, shaped for plain text elements.
#pragma once

namespace eng {
class Button;
class Joystick;
class SceneObject;
}  // namespace eng

namespace taxi {

class EnterCar;
class PlayerMovement;
class PlayerShooting;
class UiBuild;

struct PlayerControls {
    eng::SceneObject* footControls = nullptr;
    eng::SceneObject* driveControls = nullptr;
    eng::SceneObject* carButton = nullptr;
    eng::Button* findPassengerBtn = nullptr;
    eng::Button* teleportButton = nullptr;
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

    // Lays the controls out under mobileControls and the crosshair on the canvas.
    static PlayerControls build(UiBuild& ui, eng::SceneObject* canvas, eng::SceneObject* mobileControls);
    // Binds the buttons to the player's behaviours (any may be null: its buttons stay idle).
    void bind(EnterCar* enter, PlayerMovement* movement, PlayerShooting* shooting) const;
};

}  // namespace taxi

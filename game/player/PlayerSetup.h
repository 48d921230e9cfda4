// Puts the player into a scene: the player on foot at the city's foot spawn with the touch controls
// on the interface canvas, facing the place of the player's own car.
//   PlayerObjects player = addPlayer(ctx);  // after the main camera and the interface canvas
//   addCameraRig(ctx);
//   placePlayerAtStart(ctx);
#pragma once

#include "game/player/PlayerControls.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class EnterCar;
class PlayerMovement;
class PlayerShooting;
struct InstallContext;

struct PlayerObjects {
    eng::SceneObject* player = nullptr;
    PlayerMovement* movement = nullptr;
    PlayerShooting* shooting = nullptr;
    EnterCar* enterCar = nullptr;
    PlayerControls controls;
};

// Clones ctx.playerFigure as "Player" (tag "Player") with its capsule, movement, shooting and car
// entry, builds the touch controls under the canvas's "mobileControls" and sets ctx.player. With
// no figure nothing is made.
PlayerObjects addPlayer(InstallContext& ctx);

// The first garage car at the city's car spawn as the player's own car, at once (scenes of tests and
// tools; the Gameplay scene puts the garage's choice there instead), then placePlayerAtStart;
// sets ctx.playerCar.
eng::SceneObject* addPlayerCar(InstallContext& ctx);
// Turns the player to face the place of the player's own car (the city's car spawn, where the
// garage's choice is put) and puts the main camera behind the player.
void placePlayerAtStart(InstallContext& ctx);

}  // namespace taxi

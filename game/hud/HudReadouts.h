// The read-outs of the city's interface: the minimap (top left, under the experience bar), the
// speedometer (bottom centre, while driving), the save failure notice, and the frame counter of
// the debug views. Installed after the player.
//   addMinimap(ctx, picture);
//   addSpeedometer(ctx);
//   addSaveFailureNotice(ctx);
//   if (!ctx.debugViews.empty()) addFrameCounter(ctx);
//   keepWantedClearOfRidePanel(ctx);  // after the police and the passengers
#pragma once

#include "game/hud/Minimap.h"

namespace taxi {

class FrameCounter;
class SaveFailureNotice;
class Speedometer;
struct InstallContext;

// The map disc centred on ctx.player, turned with ctx.camera, with markers for the player and the
// player's car. Null without a canvas.
Minimap* addMinimap(InstallContext& ctx, const MinimapPicture& picture);

// The km/h read-out following the player's car entry. Null without a canvas or player.
Speedometer* addSpeedometer(InstallContext& ctx);

// The Persian line shown when saving fails. Null without a canvas.
SaveFailureNotice* addSaveFailureNotice(InstallContext& ctx);

// Frame number and frame time in the bottom left corner. Null without a canvas.
FrameCounter* addFrameCounter(InstallContext& ctx);

// The wanted stars and escape timer step down below the ride panel while a ride is shown, so that a
// chase with a passenger on board covers neither. Installed after the police and the passengers;
// skipped when either is missing.
void keepWantedClearOfRidePanel(InstallContext& ctx);

}  // namespace taxi

// Installs the bot into the city scene: one "Autopilot" object driving the player through the
// scripted input.
//   addAutopilot(ctx, streets, Autopilot::Mode::Taxi);
#pragma once

#include "game/autopilot/Autopilot.h"
#include "game/autopilot/StreetMap.h"

namespace taxi {

struct InstallContext;

// Null (and an error line) without a player to drive.
Autopilot* addAutopilot(InstallContext& ctx, const StreetMap& streets, Autopilot::Mode mode);

}  // namespace taxi

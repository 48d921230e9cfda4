// Installs the bot: into the city scene one "Autopilot" object driving the player through the
// scripted input, into the menu one pressing the start button.
//   addAutopilot(ctx, streets, Autopilot::Mode::Taxi);
#pragma once

#include "game/autopilot/Autopilot.h"
#include "game/autopilot/MenuAutopilot.h"
#include "game/autopilot/StreetMap.h"

namespace eng {
class Scene;
}

namespace taxi {

struct InstallContext;

// Null (and an error line) without a player to drive.
Autopilot* addAutopilot(InstallContext& ctx, const StreetMap& streets, Autopilot::Mode mode);
// The bot's part in the menu: it starts the game.
MenuAutopilot* addMenuAutopilot(eng::Scene& scene);

}  // namespace taxi

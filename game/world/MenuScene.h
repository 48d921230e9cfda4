// The scene "Menu": the garage yard under the afternoon sun with the chosen car turning on show,
// the player's profile, coins and rank, the garage carousel, the start button, the settings and the
// first-run name entry.
#pragma once

#include "game/menus/MenuSetup.h"

namespace eng {
class Scene;
}  // namespace eng

namespace taxi {

class MenuScene {
public:
    static MenuShell build(eng::Scene& scene);
};

}  // namespace taxi

// The program: sets up the engine services for a window or headless run, starts the first scene and
// runs the frame loop until the player (or --frames/--seconds) quits.
#pragma once

#include "app/Options.h"

namespace taxi {

// Returns the process exit code.
int runGame(const Options& options);

}  // namespace taxi

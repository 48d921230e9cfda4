// The marker has no behaviour of its own; this file keeps the one-class-a-file-pair layout.
#include "game/player/PlayerOwnedCar.h"

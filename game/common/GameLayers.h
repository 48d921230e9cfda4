// The game's physics layers. The engine keeps only the slots and their names; the game names its
// own slots here, and including this header registers the names ("Police", "npc", ...) before any
// lookup by name can run.
//   query mask: eng::layerBit(GameLayers::Ground) | eng::layerBit(GameLayers::Police)
#pragma once

#include "engine/scene/Layers.h"

namespace taxi::GameLayers {

constexpr int Ground = 8;
constexpr int Police = 9;
constexpr int Npc = 10;
constexpr int Dead = 11;
constexpr int Player = 12;
constexpr int Car = 13;

inline bool defineNames() {
    eng::Layers::defineLayer(Ground, "Ground");
    eng::Layers::defineLayer(Police, "Police");
    eng::Layers::defineLayer(Npc, "npc");
    eng::Layers::defineLayer(Dead, "dead");
    eng::Layers::defineLayer(Player, "Player");
    eng::Layers::defineLayer(Car, "Car");
    return true;
}
// Runs once per program, at start, in whichever file includes this header first.
inline const bool kNamesDefined = defineNames();

}  // namespace taxi::GameLayers

// Crime entry points.
#include "game/police/WantedTrigger.h"

#include "game/police/WantedSystem.h"

namespace taxi {

namespace {

// The sum is clamped in ApplyWantedLevel, so hitting the police at 4 stars gives 5. Clearing
// police is left to the escape and the arrest.
void raise(int stars) {
    if (WantedSystem* ws = WantedSystem::Instance.get()) ws->ApplyWantedLevel(ws->wantedLevel + stars, false);
}

}  // namespace

void WantedTrigger::CarStolen() { raise(1); }
void WantedTrigger::Shooting() { raise(1); }
void WantedTrigger::HitPedestrian() { raise(1); }
void WantedTrigger::HitPolice() { raise(2); }

}  // namespace taxi

// WantedTrigger: the crime entry points, callable without an instance. Each raises the live wanted
// system's level and does nothing when there is none.
#pragma once

namespace taxi {

class WantedTrigger {
public:
    static void CarStolen();      // +1
    static void Shooting();       // +1
    static void HitPedestrian();  // +1
    static void HitPolice();      // +2
};

}  // namespace taxi

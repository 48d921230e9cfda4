// What player control needs of a reactive pedestrian (Pedestrians derives from this): damage from
// shots, the alarm of a shot heard nearby, the speed boost of a thrown-out driver. Found by component
// type on a hit collider's object or its parents.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace taxi {

class ReactivePedestrianLink : public eng::Behaviour {
public:
    virtual void TakeDamage(int damage) = 0;
    virtual void OnHeardShooting(const eng::Vec3& soundOrigin) = 0;
    virtual void BoostSpeed() = 0;
    virtual bool IsDead() const = 0;
};

}  // namespace taxi

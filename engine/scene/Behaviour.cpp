// Behaviour accessors and enable switching.
#include "engine/scene/Behaviour.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {

// Passes a behaviour's requests on to the world, reached through object_, so the accessors and
// routine calls need an attached behaviour. setEnabled and isActiveAndEnabled test object_
// themselves.
Behaviour::~Behaviour() = default;

World& Behaviour::world() const { return object_->world(); }
const Clock& Behaviour::time() const { return world().clock(); }
Random& Behaviour::random() const { return world().random(); }

void Behaviour::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already stored here, so a behaviour switched while unattached keeps the setting
    // without a call to the world.
    if (!object_ || destroyed_) return;
    if (on)
        world().enableBehaviour(this);
    else
        world().disableBehaviour(this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

RoutineHandle Behaviour::startRoutine(Routine r) { return world().startRoutine(this, std::move(r)); }
void Behaviour::stopRoutine(const RoutineHandle& h) { world().stopRoutine(h); }
void Behaviour::stopAllRoutines() { world().stopRoutinesOf(this); }

}  // namespace eng

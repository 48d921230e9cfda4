// Rig camera switching.
#include "game/player/CameraRigManager.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace taxi {

void CameraRigManager::onCreate() {
    if (!eng::claimInstance(Instance, this)) return;
    SetState(CamState::Foot);
}

// The rig cameras are linked after creation: apply the state to them once they are.
void CameraRigManager::onFirstFrame() { SetState(CurrentState); }

void CameraRigManager::onDestroy() {
    if (Instance.get() == this) Instance.reset();
}

void CameraRigManager::SetState(CamState state) {
    CurrentState = state;
    if (auto* o = vcamFoot.get()) o->setActive(state == CamState::Foot);
    if (auto* o = vcamAim.get()) o->setActive(state == CamState::Aim);
    if (auto* o = vcamCar.get()) o->setActive(state == CamState::Car);
}

}  // namespace taxi

// Switches between the three rig cameras (on foot, aiming, in the car); the rig brain blends to
// the active one. One per scene, reached through Instance.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class CameraRigManager : public eng::Behaviour {
public:
    enum class CamState { Foot = 0, Aim = 1, Car = 2 };

    static inline eng::Ref<CameraRigManager> Instance;

    // The rig camera objects (missing ones are skipped).
    eng::Ref<eng::SceneObject> vcamFoot, vcamAim, vcamCar;

    CamState CurrentState = CamState::Foot;

    void SetState(CamState state);
    void GoFoot() { SetState(CamState::Foot); }
    void GoAim() { SetState(CamState::Aim); }
    void GoCar() { SetState(CamState::Car); }

    void onCreate() override;
    void onFirstFrame() override;
    void onDestroy() override;
};

}  // namespace taxi

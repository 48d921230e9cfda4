// Wheel lookup by position.
#include "game/player/CarWheels.h"

namespace taxi {

bool assignWheelsByPosition(eng::SceneObject& car, eng::Ref<eng::Wheel>& frontLeft,
                            eng::Ref<eng::Wheel>& frontRight, eng::Ref<eng::Wheel>& rearLeft,
                            eng::Ref<eng::Wheel>& rearRight) {
    auto full = [&] { return frontLeft && frontRight && rearLeft && rearRight; };
    if (full()) return true;
    for (eng::Wheel* w : car.getComponentsInChildren<eng::Wheel>(true)) {
        eng::Vec3 local = car.inverseTransformPoint(w->object().position());
        bool front = local.z >= 0.0f;
        bool left = local.x < 0.0f;
        eng::Ref<eng::Wheel>& slot = front ? (left ? frontLeft : frontRight) : (left ? rearLeft : rearRight);
        if (!slot) slot = w;
    }
    return full();
}

}  // namespace taxi

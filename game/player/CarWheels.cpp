// Wheel lookup by position.
#include "game/player/CarWheels.h"

namespace taxi {

bool assignWheelsByPosition(eng::SceneObject& car, eng::Ref<eng::Wheel>& frontLeft,
                            eng::Ref<eng::Wheel>& frontRight, eng::Ref<eng::Wheel>& rearLeft,
                            eng::Ref<eng::Wheel>& rearRight) {
    auto full = [&] { return frontLeft && frontRight && rearLeft && rearRight; };
    if (full()) return true;
    // Slots linked beforehand are kept. When two wheels fall into the same quarter, the first one
    // found holds the slot and the later one is ignored.
    for (eng::Wheel* w : car.getComponentsInChildren<eng::Wheel>(true)) {
        // Measured in the car's frame, so the result does not depend on where the car stands or
        // faces: a wheel at local x -0.8, z 1.3 is front left.
        eng::Vec3 local = car.inverseTransformPoint(w->object().position());
        bool front = local.z >= 0.0f;
        bool left = local.x < 0.0f;
        eng::Ref<eng::Wheel>& slot = front ? (left ? frontLeft : frontRight) : (left ? rearLeft : rearRight);
        if (!slot) slot = w;
    }
    return full();
}

void syncWheelModels(const eng::Ref<eng::Wheel>* const (&wheels)[4],
                     const eng::Ref<eng::SceneObject>* const (&models)[4], const bool (&flips)[4]) {
    for (int i = 0; i < 4; ++i) {
        eng::Wheel* w = wheels[i]->get();
        eng::SceneObject* t = models[i]->get();
        // Either side of a pair may be empty; that slot is passed over and the others are still
        // updated.
        if (!w || !t) continue;
        eng::Vec3 p;
        eng::Quat q;
        w->getWorldPose(p, q);
        if (flips[i]) q = q * eng::Quat::angleAxis(180.0f, eng::Vec3::up());
        t->setPositionAndRotation(p, q);
    }
}

}  // namespace taxi

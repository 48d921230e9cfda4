// A simple physical projectile: pushed along its local up at start, gone after 5 s or as soon as
// something enters its trigger volume. The player's shots are instant rays and do not use it.
#pragma once

#include "engine/scene/Behaviour.h"

namespace taxi {

class BulletScript : public eng::Behaviour {
public:
    float speed = 0.0f;  // force applied at start

    void onFirstFrame() override;
    void onTriggerEnter(eng::Collider& other) override;
};

}  // namespace taxi

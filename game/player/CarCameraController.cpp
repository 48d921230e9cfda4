// Chase camera with the reverse swing.
#include "game/player/CarCameraController.h"

#include "engine/core/MathUtil.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/player/TouchInputManager.h"

namespace taxi {

// Steers a camera that trails a car from an orbit made of a yaw, a pitch and an eased offset. Each
// frame the reverse swing picks the z that the offset eases toward, touch input turns yaw and
// pitch, and follow moves the camera toward the resulting point. After enough idle time without
// reversing, yaw and pitch are pulled back toward the car's heading.
void CarCameraController::onCreate() { defaultOffset_ = currentOffset_ = centerOffset; }

void CarCameraController::SetCar(eng::SceneObject* newCar) {
    car = newCar;
    if (newCar) yaw_ = cammath::Heading(newCar->forward());
}

void CarCameraController::follow(const eng::SceneObject& c, const eng::Vec3& off, float dt) {
    eng::Vec3 want = c.position() + cammath::OrbitOffset(pitch_, yaw_, off);
    // The step is a share of the remaining gap: at followSpeed 10 and a 0.02 s frame the camera
    // covers a fifth of it, so it trails the car.
    object().setPosition(eng::Vec3::lerp(object().position(), want, followSpeed * dt));
    object().lookAt(c.position() + eng::Vec3{0.0f, 1.0f, 0.0f});
}

void CarCameraController::onAfterFrame() {
    eng::SceneObject* c = car.get();
    if (!c) return;
    const float dt = time().deltaTime;
    if (!offsetsSet_) {
        // centerOffset may have been set after creation.
        defaultOffset_ = currentOffset_ = centerOffset;
        offsetsSet_ = true;
    }

    // 1. Reversing.
    float wantZ = defaultOffset_.z;
    if (auto* rb = c->getComponent<eng::RigidBody>()) {
        eng::Vec3 v = rb->velocity();
        float speed = v.length();
        // Dividing by the speed leaves the cosine between heading and travel, -1 for straight
        // backwards; the test avoids 0/0 at standstill.
        float dot = speed > 0.0f ? eng::Vec3::dot(c->forward(), v / speed) : 0.0f;
        wantZ = swing_.update(dt, dot, speed, defaultOffset_.z);
    }
    currentOffset_.x = defaultOffset_.x;
    currentOffset_.y = defaultOffset_.y;
    currentOffset_.z = eng::lerp(currentOffset_.z, wantZ, 1.5f * dt);

    // 2. Input.
    eng::Vec2 d = TouchInputManager::CameraDelta();
    float scale = touchSensitivity * rotationSpeed;
    if (d.sqrLength() > 0.01f) {
        yaw_ += d.x * scale;
        pitch_ = eng::clamp(pitch_ - d.y * scale, minPitch, maxPitch);
        idleTime_ = 0.0f;
    } else {
        idleTime_ += dt;
    }

    // 3. Follow.
    follow(*c, currentOffset_, dt);

    // 4. Auto-centre.
    if (!swing_.reversing() && idleTime_ >= autoCenterDelay) {
        cammath::AutoCentre(idleTime_, autoCenterDelay, autoCenterSpeed, dt, cammath::Heading(c->forward()),
                            5.0f, yaw_, pitch_);
        // A second step in the same frame, aimed with the yaw and pitch just changed.
        follow(*c, centerOffset, dt);
    }
}

}  // namespace taxi

// Drawing the traffic drivers' sensing and steering over the 3D view.
#include "game/traffic/TrafficDebugOverlay.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/Format.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/OverlayDrawing.h"
#include "game/traffic/CarAI.h"

namespace taxi {

using eng::Color;
using eng::Vec2;
using eng::Vec3;
using overlay::project;
using overlay::quadLine;

namespace {

// Shows what each traffic driver recorded about its own decisions, as lines in the 3D view and as
// text for one car. setVisible is the single switch: it turns recording in CarAI, the text canvas
// and the draw hook on or off together. onFrame handles the key and refreshes the text, while draw
// is called through the hook and reads each car's debugInfo. onFirstFrame must build the canvas
// before the switch can act on it, and onDestroy undoes the hook and the recording.
const Color kClear{0.2f, 0.95f, 0.3f, 0.9f};
const Color kHit{1.0f, 0.2f, 0.15f, 0.95f};
const Color kPath{1.0f, 0.85f, 0.1f, 0.9f};
const Color kTarget{0.2f, 0.9f, 1.0f, 1.0f};

}  // namespace

void TrafficDebugOverlay::onFirstFrame() {
    // The variable only has to exist; its value is not read. It can turn the overlay on but never
    // off, so a visible flag set earlier by the scene setup stands.
    if (std::getenv("TAXI_TRAFFIC_DEBUG")) visible = true;
    // The status text lives on a canvas of its own above the game's interface.
    eng::SceneObject* canvas = world().createObject("TrafficDebugCanvas", &object());
    auto* c = canvas->addComponent<eng::Canvas>();
    c->sortOrder = 1000;
    canvas->addComponent<eng::RectTransform>();
    eng::SceneObject* lo = world().createObject("Status", canvas);
    auto* rt = lo->addComponent<eng::RectTransform>();
    // Anchor and pivot share the top left corner, so the offset below moves the text box 24 units
    // right and 24 down from it.
    rt->anchorMin = rt->anchorMax = {0.0f, 1.0f};
    rt->pivot = {0.0f, 1.0f};
    rt->anchoredPosition = {24.0f, -24.0f};
    rt->sizeDelta = {1100.0f, 260.0f};
    auto* text = lo->addComponent<eng::Text>();
    text->fontSize = 28.0f;
    text->color = {1.0f, 1.0f, 0.6f, 1.0f};
    text->raycastTarget = false;
    label_ = text;
    canvas_ = canvas;
    // Needed when visible is false too, because this is what deactivates the canvas just made.
    setVisible(visible);
}

// recordDebug is static, so one overlay switches recording for all cars. The draw callback
// captures this, so it must not outlive the overlay.
void TrafficDebugOverlay::setVisible(bool on) {
    visible = on;
    CarAI::recordDebug = on;
    if (eng::SceneObject* c = canvas_.get()) c->setActive(on);
    hook_.show(world(), on, [this](eng::DrawList2D& list) { draw(list); });
}

// Takes out the callback that holds a pointer to this object, and stops the cars recording for a
// view that no longer exists.
void TrafficDebugOverlay::onDestroy() {
    hook_.remove(world());
    CarAI::recordDebug = false;
}

// Measures from the main camera, or from the object tagged Player when there is no camera.
// Disabled cars are passed over, a tie keeps the first car found, and the result is null when no
// car qualifies.
CarAI* TrafficDebugOverlay::nearestCar() const {
    Vec3 from;
    if (eng::Camera* cam = eng::Camera::main())
        from = cam->object().position();
    else if (eng::SceneObject* p = world().findWithTag("Player"))
        from = p->position();
    CarAI* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    for (CarAI* ai : world().findObjectsOfType<CarAI>()) {
        if (!ai->isActiveAndEnabled()) continue;
        float d = (ai->object().position() - from).sqrLength();
        if (d < bestD) {
            bestD = d;
            best = ai;
        }
    }
    return best;
}

std::string TrafficDebugOverlay::describe(const CarAI& car) {
    eng::RigidBody* rb = car.rb.get();
    // Converts m/s to km/h: 10 m/s is shown as 36.0. A car without a rigid body shows 0.
    float v = rb ? rb->velocity().length() * 3.6f : 0.0f;
    // The distance is printed only while an obstacle is detected, so a leftover value is not taken
    // for a current one.
    std::string obstacle = car.obstacleDetected ? eng::format("{0:F1} m{1}", car.obstacleDistance,
                                                              car.isObstacleMoving ? " (moving)" : "")
                                                : std::string("none");
    return eng::format("{0}: {1}\n", car.object().name, car.currentState) +
           eng::format("speed {0:F1} km/h  node {1}  steer {2:F1}\n", v, car.currentNode,
                       car.currentSteerAngle) +
           eng::format("obstacle {0}  corner {1:F0} at {2:F1} m  limit {3:F0}\n", obstacle,
                       car.maxCornerAngle, car.distanceToMaxCorner, car.currentSpeedLimit) +
           eng::format(
               "motor {0:F0}  brake {1:F0}  stuck {2:F1} s  teleports {3}  overtakes {4}  back-offs {5}",
               car.currentMotorTorque, car.currentBrakeTorque, car.stuckTimer, car.teleportCount(),
               car.overtakeCount(), car.backOffCount());
}

void TrafficDebugOverlay::onFrame() {
    // The key is read before the early return below, otherwise a hidden overlay could not be
    // switched on again.
    if (auto* in = world().findSystem<eng::Input>())
        if (in->keyDown(toggleKey)) setVisible(!visible);
    if (!visible) return;
    // The handler may have been missed when the renderer came up after the first frame.
    if (!hook_.shown()) setVisible(true);
    if (eng::Text* t = label_.get()) {
        CarAI* car = nearestCar();
        t->setText(car ? describe(*car) : std::string("no traffic car"));
    }
}

void TrafficDebugOverlay::draw(eng::DrawList2D& list) const {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    Vec3 eye = cam->object().position();
    const float maxSqr = maxDistance * maxDistance;
    for (CarAI* ai : world().findObjectsOfType<CarAI>()) {
        // The limit is measured from the camera, not the player, and compared squared: 150 m
        // becomes 22500.
        if (!ai->isActiveAndEnabled() || (ai->object().position() - eye).sqrLength() > maxSqr) continue;
        const CarAIDebugInfo& d = ai->debugInfo();
        Vec2 a, b;
        for (const CarAIDebugInfo::Ray& r : d.rays)
            if (project(*cam, r.from, r.to, a, b)) quadLine(list, a, b, lineWidth, r.hit ? kHit : kClear);
        // The path starts at the car and is raised 0.3 m above the stored points, as is the
        // steering target below.
        Vec3 prev = ai->object().position() + Vec3{0, 0.3f, 0};
        for (const Vec3& p : d.lookAhead) {
            Vec3 q = p + Vec3{0, 0.3f, 0};
            if (project(*cam, prev, q, a, b)) quadLine(list, a, b, lineWidth, kPath);
            // Moves on even when the segment could not be projected, so the next one still starts
            // at the right waypoint.
            prev = q;
        }
        Vec3 t = d.steerTarget + Vec3{0, 0.3f, 0};
        // The target is a cross of two 1.2 m bars along world x and z, three times the normal
        // width: 6 pixels at the default 2.
        if (project(*cam, t - Vec3{0.6f, 0, 0}, t + Vec3{0.6f, 0, 0}, a, b))
            quadLine(list, a, b, 3 * lineWidth, kTarget);
        if (project(*cam, t - Vec3{0, 0, 0.6f}, t + Vec3{0, 0, 0.6f}, a, b))
            quadLine(list, a, b, 3 * lineWidth, kTarget);
        // A thin line, half the normal width, ties the target to its car when several cars are
        // close together.
        if (project(*cam, ai->object().position() + Vec3{0, 0.5f, 0}, t, a, b))
            quadLine(list, a, b, 0.5f * lineWidth, kTarget);
    }
}

}  // namespace taxi

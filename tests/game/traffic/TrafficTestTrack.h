// A small traffic test world: flat ground, a rectangular loop of road waypoints "CarWayPoint (N)"
// under one root, and a traffic car template (a 1,300 kg body with a box collider, four wheels,
// "DrivingPosition" and a CarAI). Shared by the traffic tests and the traffic benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/common/GameLayers.h"
#include "game/traffic/CarAI.h"
#include "game/traffic/CarAIRules.h"

namespace taxi::test {

struct TrafficTrack {
    eng::SceneObject* root = nullptr;
    std::vector<eng::SceneObject*> waypoints;
    std::vector<eng::Vec3> points;

    // Distance from p to the nearest segment of the loop (horizontal).
    float distanceToRoad(const eng::Vec3& p) const {
        float best = 1e30f;
        eng::Vec3 q{p.x, 0.0f, p.z};
        for (size_t i = 0; i < points.size(); ++i) {
            eng::Vec3 a = points[i], b = points[(i + 1) % points.size()];
            a.y = b.y = 0.0f;
            best = std::min(best, carai::DistanceToSegment(q, a, b));
        }
        return best;
    }
    float length() const {
        float total = 0.0f;
        for (size_t i = 0; i < points.size(); ++i)
            total += eng::Vec3::distance(points[i], points[(i + 1) % points.size()]);
        return total;
    }
    // The point that far along the loop from waypoint 0, going round as often as it takes.
    eng::Vec3 pointAt(float distance) const {
        const float total = length();
        if (points.empty() || !(total > 0.0f)) return points.empty() ? eng::Vec3{} : points.front();
        float d = std::fmod(distance, total);
        if (d < 0.0f) d += total;
        for (size_t i = 0; i < points.size(); ++i) {
            eng::Vec3 a = points[i], b = points[(i + 1) % points.size()];
            const float l = eng::Vec3::distance(a, b);
            if (d <= l) return l > 0.0f ? eng::Vec3::lerp(a, b, d / l) : a;
            d -= l;
        }
        return points.front();
    }
};

inline eng::SceneObject* makeGround(eng::World& w, float size = 1200.0f) {
    eng::SceneObject* g = w.createObject("Ground");
    g->layer = GameLayers::Ground;
    g->setPosition({0, -0.5f, 0});
    g->addComponent<eng::BoxCollider>()->setSize({size, 1, size});
    return g;
}

// A clockwise-from-above rectangle centred on centre, halfX by halfZ, waypoints about every
// spacing metres, waypoint 0 at the south-west corner; each waypoint faces the next one.
inline TrafficTrack makeRectLoop(eng::World& w, float halfX, float halfZ, float spacing = 10.0f,
                                 eng::Vec3 centre = {}) {
    TrafficTrack t;
    t.root = w.createObject("CarWaypoints");
    eng::Vec3 c[4] = {centre + eng::Vec3{-halfX, 0, -halfZ}, centre + eng::Vec3{-halfX, 0, halfZ},
                      centre + eng::Vec3{halfX, 0, halfZ}, centre + eng::Vec3{halfX, 0, -halfZ}};
    for (int s = 0; s < 4; ++s) {
        eng::Vec3 a = c[s], b = c[(s + 1) % 4];
        int n = std::max(1, static_cast<int>(std::lround(eng::Vec3::distance(a, b) / spacing)));
        for (int k = 0; k < n; ++k) t.points.push_back(eng::Vec3::lerp(a, b, static_cast<float>(k) / n));
    }
    for (size_t i = 0; i < t.points.size(); ++i) {
        eng::SceneObject* o = w.createObject("CarWayPoint (" + std::to_string(i) + ")", t.root);
        eng::Vec3 d = t.points[(i + 1) % t.points.size()] - t.points[i];
        o->setPositionAndRotation(t.points[i], eng::Quat::lookRotation(d));
        t.waypoints.push_back(o);
    }
    return t;
}

// A traffic car whose origin rests on the road: the wheels' suspension tops sit 0.56 m up (0.65 m of
// travel and radius less the 0.09 m the springs give under a quarter of 1,300 kg), the body box
// spans 0.3 to 1.5 m, so the sensor rays at 0.5 m start inside it and hit other cars' bodies.
inline eng::SceneObject* makeTrafficCar(eng::World& w, const std::string& name, const eng::Vec3& pos = {},
                                        const eng::Quat& rot = eng::Quat::identity()) {
    eng::SceneObject* car = w.createObject(name);
    car->tag = "Car";
    car->setPositionAndRotation(pos, rot);
    auto* rb = car->addComponent<eng::RigidBody>();
    rb->setMass(1300.0f);
    rb->setAngularDrag(0.05f);
    auto* box = car->addComponent<eng::BoxCollider>();
    box->setSize({1.8f, 1.2f, 4.2f});
    box->setCenter({0.0f, 0.9f, 0.0f});
    auto* ai = car->addComponent<CarAI>();
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    const eng::Vec3 at[4] = {
        {-0.8f, 0.56f, 1.35f}, {0.8f, 0.56f, 1.35f}, {-0.8f, 0.56f, -1.35f}, {0.8f, 0.56f, -1.35f}};
    eng::Ref<eng::Wheel>* slots[4] = {&ai->frontLeftWheel, &ai->frontRightWheel, &ai->rearLeftWheel,
                                      &ai->rearRightWheel};
    for (int i = 0; i < 4; ++i) {
        eng::SceneObject* wo = w.createObject(names[i], car);
        wo->setLocalPosition(at[i]);
        *slots[i] = wo->addComponent<eng::Wheel>();
    }
    eng::SceneObject* seat = w.createObject("DrivingPosition", car);
    seat->setLocalPosition({-0.4f, 0.9f, 0.2f});
    return car;
}

inline eng::SceneObject* makeTrafficCarTemplate(eng::World& w, const std::string& name = "TrafficCar") {
    eng::SceneObject* t = makeTrafficCar(w, name, {0, -100, 0});
    t->markAsTemplate();
    return t;
}

// Rotation facing from a to b about the vertical only.
inline eng::Quat yawFacing(const eng::Vec3& a, const eng::Vec3& b) {
    eng::Vec3 d = b - a;
    return eng::Quat::euler(0.0f, std::atan2(d.x, d.z) * eng::kRad2Deg, 0.0f);
}

// Places n cars evenly along the loop (clones of tpl), each facing its next waypoint.
inline std::vector<eng::SceneObject*> placeCarsOnLoop(eng::World& w, const eng::SceneObject& tpl,
                                                      const TrafficTrack& t, int n) {
    std::vector<eng::SceneObject*> cars;
    const int m = static_cast<int>(t.points.size());
    for (int i = 0; i < n; ++i) {
        int k = static_cast<int>((static_cast<long long>(i) * m) / n);
        double frac = static_cast<double>(i) * m / n - k;
        eng::Vec3 a = t.points[k], b = t.points[(k + 1) % m];
        eng::Vec3 p = eng::Vec3::lerp(a, b, static_cast<float>(frac));
        eng::SceneObject* c = w.instantiate(tpl, p, yawFacing(a, b));
        c->name = "TrafficCar " + std::to_string(i);
        cars.push_back(c);
    }
    return cars;
}

}  // namespace taxi::test

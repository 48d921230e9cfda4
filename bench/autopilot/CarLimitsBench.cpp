// What the garage's first car does under the bot's own pedals and wheel, on a flat crossing with
// kerbs the size of the city's: full-throttle acceleration (keys and touch pedal), a turn about on
// full lock (key, and key and arrow), full braking from speed, and a right and a left turn at a range of
// planned corner speeds and braking rates. For each turn: the time from 60 m before the crossing's centre to
// 40 m past it (from a standing start 140 m before it), the speed at the junction's edge and the lowest after
// it, the crashes the car's own counter counts (a kerb mounted at speed is one) and the worst offset from the
// lane after the crossing. Plain main, prints a table.
//   bench_car_limits [--corners 8,10,12] [--decels 5,7]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/autopilot/AutopilotRules.h"
#include "game/autopilot/Ground.h"
#include "game/autopilot/RouteFollower.h"
#include "game/autopilot/StreetMap.h"
#include "game/common/GameLayers.h"
#include "game/player/CarController.h"
#include "game/player/CarCrashDetector.h"
#include "game/player/CarDrivingSetup.h"
#include "game/world/Templates.h"

using eng::SceneObject;
using eng::Vec3;
using taxi::RouteFollower;
using taxi::StreetMap;

namespace {

constexpr float kDt = 0.02f;
constexpr float kBlock = 150.0f;  // junction to junction
constexpr float kKerb = 0.15f;

std::vector<float> parseList(const char* s) {
    std::vector<float> v;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) v.push_back(std::strtof(item.c_str(), nullptr));
    return v;
}

// A crossing at the origin with streets out to four more junctions, as the bot's map has them.
StreetMap crossing() {
    StreetMap m;
    m.junctions = {{0, 0, 0}, {0, 0, -kBlock}, {kBlock, 0, 0}, {-kBlock, 0, 0}, {0, 0, kBlock}};
    m.streets = {{1, 0}, {0, 2}, {0, 3}, {0, 4}};
    return m;
}

struct Scene {
    eng::World world;
    SceneObject* car = nullptr;
    taxi::CarCrashDetector* crashes = nullptr;

    Scene() {
        world.system<eng::PhysicsWorld>();
        world.system<eng::Input>();
        box("Ground", {0, -0.5f, 0}, {800, 1, 800});
        // The four pavement slabs round the crossing, kerb-high, the carriageways 8 m wide.
        const float half = 4.0f, size = 300.0f;
        for (int sx : {-1, 1})
            for (int sz : {-1, 1})
                box("Block", {sx * (half + size * 0.5f), kKerb * 0.5f, sz * (half + size * 0.5f)},
                    {size, kKerb, size});
        const auto& firstCar = taxi::Templates::garageCarSpecs().front();
        car = taxi::Templates::buildCar(world.activeScene(), firstCar);
        taxi::addCarDriving(*car, taxi::Templates::handling(firstCar))->setEnabled(true);
        crashes = car->addComponent<taxi::CarCrashDetector>();
    }
    void box(const char* name, const Vec3& at, const Vec3& size) {
        SceneObject* o = world.createObject(name);
        o->layer = taxi::GameLayers::Ground;
        o->setPosition(at);
        o->addComponent<eng::BoxCollider>()->setSize(size);
    }
    eng::ScriptedInput& input() { return *world.system<eng::Input>().scripted(); }
    float speed() const {
        const auto* rb = car->getComponent<eng::RigidBody>();
        return Vec3::dot(rb->velocity(), car->forward());
    }
    void place(const Vec3& at, const Vec3& heading) {
        car->setPositionAndRotation(at + Vec3{0, 0.1f, 0}, eng::Quat::lookRotation(heading));
        auto* rb = car->getComponent<eng::RigidBody>();
        rb->setVelocity({0, 0, 0});
        rb->setAngularVelocity({0, 0, 0});
        pedals(0.0f, true, 0.0f);
        for (int i = 0; i < 50; ++i) world.frame(kDt);
        crashes->ResetCrashes();
    }
    void pedals(float throttle, bool brake, float steer) {
        input().setAxis("Vertical", throttle);
        input().setAxis("Horizontal", steer);
        if (brake)
            input().pressKey(eng::Key::Space);
        else
            input().releaseKey(eng::Key::Space);
    }
};

// One frame of the bot's lane driving: aim, wheel and pedals for the route.
void driveStep(Scene& s, RouteFollower& route, const taxi::autopilot::SpeedPlan& plan) {
    using namespace taxi::autopilot;
    const float v = s.speed();
    route.update(s.car->position());
    const Vec3 aim = route.pointAhead(lookAhead(v));
    const Vec3 fwd = flat(s.car->forward()), pos = s.car->position();
    const float angle = signedAngle(fwd.x, fwd.z, aim.x - pos.x, aim.z - pos.z);
    float target = targetSpeed(plan, route.distanceToTurn(150.0f, 35.0f), route.remaining(),
                               std::numeric_limits<float>::infinity());
    if (std::fabs(angle) > 60.0f) target = std::min(target, 4.0f);
    const Pedals p = pedals(v, target);
    s.pedals(p.brake ? 0.0f : p.throttle, p.brake, steering(angle));
    s.world.frame(kDt);
}

// Full throttle from rest on the keys' axis (1) or, as the bot drives, the on-screen pedal (1.5).
void fullThrottle(Scene& s, bool touchPedal) {
    s.place({2, 0, -kBlock + 10}, {0, 0, 1});
    auto* controller = s.car->getComponent<taxi::CarController>();
    controller->mobileControls = touchPedal ? 1.5f : 0.0f;
    float t = 0, dist = 0;
    float at[3] = {-1, -1, -1};
    const float marks[3] = {10, 20, 28};
    Vec3 last = s.car->position();
    while (t < 20 && at[2] < 0) {
        s.pedals(1.0f, false, 0.0f);
        s.world.frame(kDt);
        t += kDt;
        dist += Vec3::distance(taxi::autopilot::flat(s.car->position()), taxi::autopilot::flat(last));
        last = s.car->position();
        for (int i = 0; i < 3; ++i)
            if (at[i] < 0 && s.speed() >= marks[i]) at[i] = t;
    }
    controller->mobileControls = 0.0f;
    std::printf("full throttle from rest (%s): 10 m/s at %.2f s, 20 at %.2f s, 28 at %.2f s (%.0f m)\n",
                touchPedal ? "touch pedal" : "keys", at[0], at[1], at[2], dist);
}

// A turn about from rest on full left lock at a crawl, with the key alone or with the on-screen
// arrow held too (the two add): the time to face the other way and the width the body sweeps.
void uTurn(Scene& s, bool arrowToo) {
    s.place({0, 0, 0}, {0, 0, 1});
    auto* controller = s.car->getComponent<taxi::CarController>();
    controller->mobileControls2 = arrowToo ? -1.0f : 0.0f;
    constexpr float kCrawl = 4.0f, kHalfWidth = 0.9f, kHalfLength = 2.1f;
    float t = 0, minX = 0, maxX = 0;
    while (t < 20 && s.car->forward().z > -0.99f) {
        const float v = s.speed();
        s.pedals(v < kCrawl ? 1.0f : 0.0f, v > kCrawl + 1.0f, -1.0f);
        s.world.frame(kDt);
        t += kDt;
        for (float side : {-kHalfWidth, kHalfWidth})
            for (float end : {-kHalfLength, kHalfLength}) {
                const float x = (s.car->position() + s.car->right() * side + s.car->forward() * end).x;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    }
    controller->mobileControls2 = 0.0f;
    std::printf("turn about on full lock at %.0f m/s (%s): %.2f s, %.1f m swept across\n", kCrawl,
                arrowToo ? "key and arrow" : "key", t, maxX - minX);
}

void fullBraking(Scene& s) {
    for (float from : {28.0f, 20.0f, 14.0f}) {
        s.place({2, 0, -kBlock + 10}, {0, 0, 1});
        while (s.speed() < from) {
            s.pedals(1.0f, false, 0.0f);
            s.world.frame(kDt);
        }
        const Vec3 start = s.car->position();
        const float v0 = s.speed();
        s.crashes->ResetCrashes();
        float bt = 0;
        while (s.speed() > 0.1f && bt < 20) {
            s.pedals(0.0f, true, 0.0f);
            s.world.frame(kDt);
            bt += kDt;
        }
        const float d =
            Vec3::distance(taxi::autopilot::flat(s.car->position()), taxi::autopilot::flat(start));
        std::printf("full brake from %.1f m/s: %.1f m in %.2f s (%.1f m/s^2 on average), %d crashes\n", v0, d,
                    bt, v0 * v0 / (2.0f * d), s.crashes->crashCount);
    }
}

struct TurnResult {
    float seconds = 0;  // from 60 m before the crossing's centre to 40 m past it
    float worstOffset = 0, entrySpeed = 0, slowest = 1e9f;
    int crashes = 0;
};

TurnResult turn(Scene& s, bool right, const taxi::autopilot::SpeedPlan& plan) {
    StreetMap m = crossing();
    const Vec3 from{2, 0, -kBlock + 10};
    // The kerb 60 m past the crossing, on the right of the lane the turn leads into.
    const Vec3 kerb = right ? Vec3{60, 0, -4} : Vec3{-60, 0, 4};
    s.place(from, {0, 0, 1});
    RouteFollower route(m.plan(s.car->position(), s.car->forward(), kerb));
    TurnResult r;
    bool entered = false;
    float clock = 0, started = -1;
    while (clock < 60 && route.remaining() > 1.0f) {
        driveStep(s, route, plan);
        clock += kDt;
        const Vec3 p = s.car->position();
        if (started < 0 && p.z > -60.0f) {
            started = clock;
            s.crashes->ResetCrashes();
        }
        if (!entered && p.z > -4.0f) {
            entered = true;
            r.entrySpeed = s.speed();
        }
        if (started >= 0 && std::fabs(p.x) < 40.0f) r.slowest = std::min(r.slowest, s.speed());
        // After the crossing, how far off the lane the car swings before it settles.
        if (entered && std::fabs(p.x) > 4.0f) r.worstOffset = std::max(r.worstOffset, route.offset());
        if (std::fabs(p.x) > 40.0f) break;
    }
    r.seconds = clock - started;
    r.crashes = s.crashes->crashCount;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<float> corners{8, 10, 12, 14, 16}, decels{5, 7};
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--corners") == 0) corners = parseList(argv[++i]);
        if (std::strcmp(argv[i], "--decels") == 0) decels = parseList(argv[++i]);
    }
    eng::log::setConsoleLevel(eng::LogLevel::Warning);
    Scene s;
    std::printf("%s (the garage's first car) on flat ground, 0.02 s steps\n",
                taxi::Templates::garageCarSpecs().front().name.c_str());
    for (bool touchPedal : {false, true}) fullThrottle(s, touchPedal);
    for (bool arrowToo : {false, true}) uTurn(s, arrowToo);
    fullBraking(s);
    std::printf(
        "\nturns at a crossing with the bot's pedals and wheel, from rest 140 m before it: seconds from 60 m "
        "before its centre to 40 m past it\n");
    std::printf("turn   corner decel | seconds  entry m/s  slowest m/s  crashes  worst lane offset m\n");
    for (float d : decels)
        for (float c : corners)
            for (bool right : {true, false}) {
                taxi::autopilot::SpeedPlan plan;
                plan.corner = c;
                plan.deceleration = d;
                const TurnResult r = turn(s, right, plan);
                std::printf("%-6s %6.1f %5.1f | %7.2f  %9.1f  %11.1f  %7d  %19.2f\n",
                            right ? "right" : "left", c, d, r.seconds, r.entrySpeed, r.slowest, r.crashes,
                            r.worstOffset);
            }
    return 0;
}

// One taxi job in the real Gameplay scene, played by a script through the player's own controls:
// wait for the first passenger, ask the locator, pull up beside the passenger, drive the last
// stretch to the destination disc with the throttle and brake, and get paid. Prints the moments
// and the fare; with --shots DIR also writes the three screenshots of the docs (1280x720).
//   SDL_VIDEODRIVER=offscreen bench_taxi_ride [--shots docs] [--seed N]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/support/BenchWorld.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Window.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "game/player/EnterCar.h"
#include "game/progress/GameManager.h"
#include "game/taxi/PassengerLocator.h"
#include "game/taxi/PassengerSpawner.h"
#include "game/world/GameScenes.h"

using eng::SceneObject;
using eng::Vec3;

namespace {

constexpr float kDt = 0.02f;

struct Run {
    eng::World& world;
    float clock() const { return world.clock().time; }
    void frames(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) world.frame(kDt);
    }
    template <class P>
    bool until(float maxSeconds, P&& pred) {
        for (int i = 0; i < static_cast<int>(maxSeconds / kDt); ++i) {
            world.frame(kDt);
            if (pred()) return true;
        }
        return false;
    }
    eng::ScriptedInput& input() { return *world.system<eng::Input>().scripted(); }
};

// The road waypoint nearest p, and the one `ahead` steps further along the loop.
SceneObject* nearestWaypoint(SceneObject* root, const Vec3& p, int ahead) {
    const auto& w = root->children();
    size_t best = 0;
    for (size_t i = 1; i < w.size(); ++i)
        if (Vec3::distance(w[i]->position(), p) < Vec3::distance(w[best]->position(), p)) best = i;
    return w[(best + w.size() + static_cast<size_t>(ahead + static_cast<int>(w.size()))) % w.size()];
}

// Puts the car on the lane at `from`, facing `to`, at rest.
void placeCar(SceneObject* car, const Vec3& from, const Vec3& to) {
    Vec3 d = to - from;
    d.y = 0;
    car->setPositionAndRotation(from + Vec3{0, 0.3f, 0}, eng::Quat::lookRotation(d.normalized()));
    if (auto* rb = car->getComponent<eng::RigidBody>()) {
        rb->setVelocity({0, 0, 0});
        rb->setAngularVelocity({0, 0, 0});
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string shots;
    uint64_t seed = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc) shots = argv[++i];
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
    }
    eng::log::setConsoleLevel(eng::LogLevel::Warning);
    if (!bench::useTempDataFolder("taxi-ride")) return 1;
    // A player who chose the garage's first car: the city puts it by the garage on its first frame.
    eng::PreferenceStore::instance().open(eng::DataFolder::path());
    eng::PreferenceStore::instance().setString("SelectedCarName", "Pride");
    auto win = bench::openHiddenWindow();
    eng::World world;
    world.random().setSeed(seed);
    bench::installGameSystems(world, win.get());
    auto& rs = world.system<eng::RenderSystem>();
    taxi::registerGameScenes();
    if (!world.loadScene("Gameplay")) return 1;
    Run run{world};
    run.frames(kDt);
    auto shot = [&](const char* name) {
        if (shots.empty() || !win->hasGL()) return;
        const std::string path = shots + "/" + name;
        std::printf("screenshot %s: %s\n", path.c_str(), rs.saveScreenshot(path) ? "written" : "FAILED");
    };

    taxi::PassengerSpawner* sp = taxi::PassengerSpawner::Instance.get();
    auto* enter = world.findObjectOfType<taxi::EnterCar>();
    SceneObject* roads = world.find("RoadWaypoints");
    SceneObject* car = nullptr;
    for (SceneObject* o : world.findAllWithTag("Car"))
        if (o->find("ArrowIndicator")) car = o;
    if (!sp || !enter || !roads || !car) {
        std::printf("scene is missing the spawner, the player, the road or the player's car\n");
        return 1;
    }

    // 1. The first passenger appears; the player gets into the car and asks the locator.
    if (!run.until(15, [&] { return sp->WaitingPassenger() != nullptr; })) return 1;
    std::printf("first passenger waiting at %.2f s\n", run.clock());
    taxi::Passenger* p = sp->WaitingPassenger();
    const Vec3 at = p->object().position();
    placeCar(car, nearestWaypoint(roads, at, -2)->position(), nearestWaypoint(roads, at, 0)->position());
    enter->object().setPosition(car->position() + car->right() * -2.0f);
    enter->TryEnterNearestCar();
    run.frames(1.5f);
    run.input().tapKey(eng::Key::G);
    run.frames(0.8f);
    shot("taxi-waiting.png");

    // 2. Pull up beside the passenger and stop: the passenger boards.
    placeCar(car, nearestWaypoint(roads, at, 0)->position(), nearestWaypoint(roads, at, 1)->position());
    if (!run.until(3, [&] { return sp->CurrentPassenger() != nullptr; })) {
        std::printf("the passenger did not board\n");
        return 1;
    }
    const float boarded = run.clock();
    std::printf("boarded at %.2f s (%s, allowance %.1f s)\n", boarded,
                taxi::passengerTypeName(p->type).c_str(), p->expectedTripTime);

    // 3. On the way: 4 waypoints before the destination, then throttle towards the disc.
    const Vec3 dest = p->Destination();
    placeCar(car, nearestWaypoint(roads, dest, -4)->position(), nearestWaypoint(roads, dest, -3)->position());
    run.frames(0.3f);
    run.input().setAxis("Vertical", 1.0f);
    run.until(6, [&] { return Vec3::distance(car->position(), dest) < 24.0f; });
    shot("taxi-ride.png");
    run.until(6, [&] { return Vec3::distance(car->position(), dest) < 12.0f; });
    run.input().setAxis("Vertical", 0.0f);
    run.input().pressKey(eng::Key::Space);
    bool delivered = run.until(4, [&] { return sp->rewardSequenceActive(); });
    run.input().releaseKey(eng::Key::Space);
    // Stopped short of the disc or past it: creep up to it, backwards if need be, and stop again.
    if (!delivered && Vec3::distance(car->position(), dest) > 4.0f) {
        const bool behind = Vec3::dot(dest - car->position(), car->forward()) < 0.0f;
        run.input().setAxis("Vertical", behind ? -0.4f : 0.4f);
        run.until(6, [&] { return Vec3::distance(car->position(), dest) < 3.5f; });
        run.input().setAxis("Vertical", 0.0f);
        run.input().pressKey(eng::Key::Space);
        delivered = run.until(6, [&] { return sp->rewardSequenceActive(); });
        run.input().releaseKey(eng::Key::Space);
    }
    if (!delivered) {
        std::printf("stopped %.1f m from the destination: not delivered\n",
                    Vec3::distance(car->position(), dest));
        return 1;
    }
    std::printf("delivered at %.2f s, %.1f m from the disc centre, trip %.1f s\n", run.clock(),
                Vec3::distance(car->position(), dest), run.clock() - boarded);

    // 4. The reward display: mid-lines with coins in flight, then the payment.
    run.frames(1.15f);
    shot("taxi-reward.png");
    taxi::GameManager* gm = taxi::GameManager::Instance.get();
    run.until(10, [&] { return !sp->rewardSequenceActive(); });
    std::printf("paid: %d coins, %d XP, %d delivered; next passenger %s\n", gm->Data->coins,
                gm->Data->currentXP, gm->Data->passengersDelivered,
                sp->WaitingPassenger() ? "waiting" : "coming");
    run.until(8, [&] { return sp->WaitingPassenger() != nullptr; });
    std::printf("next passenger waiting at %.2f s\n", run.clock());
    return 0;
}

// Pedestrians in the real city of the "Gameplay" scene, headless, one core:
//  1. the cost of one walker's steering (its probe fan, up to 40 rays) per physics step, beside one
//     traffic car driver's step, both on the physics world's static-query fast path;
//  2. 200 walkers (and the city's 30 cars) against real time;
//  3. the long soak: 15 walkers and 20 reactive pedestrians round a player walking the loop.
//   bench_pedestrians [--crowd N] [--crowd-seconds S] [--soak SECONDS] [--no-soak]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "game/pedestrians/CityWalker.h"
#include "game/pedestrians/CityWalkerSpawner.h"
#include "game/traffic/CarAI.h"
#include "tests/game/world/CityTrafficSoak.h"
#include "tests/game/world/PedestrianCitySoak.h"

using namespace taxi;
using namespace taxi::test;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::vector<CityWalker*> activeWalkers(eng::World& w) {
    std::vector<CityWalker*> out;
    for (CityWalker* c : w.findObjectsOfType<CityWalker>())
        if (!c->object().isTemplate() && c->alive()) out.push_back(c);
    return out;
}

void crowd(int count, float seconds) {
    setenv("TAXI_PEDESTRIANS", "walkers", 1);
    CitySoakOptions o;
    CityTrafficSoak city(o);
    unsetenv("TAXI_PEDESTRIANS");
    CityWalkerSpawner* spawner = CityWalkerSpawner::Instance.get();
    if (!city.ready() || !spawner) {
        std::printf("crowd: the Gameplay scene did not load with its walkers\n");
        return;
    }
    eng::World& w = city.world();
    // Fill the city fast and keep everyone: one walker a frame, none pooled.
    spawner->SetMaxWalkers(count);
    spawner->spawnInterval = 0.0f;
    spawner->despawnRadius = 1e6f;
    spawner->minSpawnDist = 0.0f;
    spawner->spawnRadius = 1e6f;
    for (int f = 0; f < count * 2 && spawner->ActiveCount() < count; ++f) w.frame(0.02f);
    for (int f = 0; f < 250; ++f) w.frame(0.02f);  // everyone under way

    // 1. Steering per walker per step, and a traffic driver's step, timed in place.
    std::vector<CityWalker*> walkers = activeWalkers(w);
    const int reps = 50;
    auto t0 = Clock::now();
    long calls = 0;
    for (int r = 0; r < reps; ++r)
        for (CityWalker* c : walkers) {
            eng::Vec3 d = c->currentTarget() - c->object().position();
            d.y = 0.0f;
            if (d.sqrLength() < 1e-6f) d = {0, 0, 1};
            (void)c->GetSteeredDirection(d.normalized());
            ++calls;
        }
    const double usSteer = secondsSince(t0) * 1e6 / static_cast<double>(calls);
    std::vector<CarAI*> cars = w.findObjectsOfType<CarAI>();
    t0 = Clock::now();
    long carCalls = 0;
    for (int r = 0; r < reps; ++r)
        for (CarAI* ai : cars) {
            ai->onPhysicsStep();
            ++carCalls;
        }
    const double usCar = carCalls ? secondsSince(t0) * 1e6 / static_cast<double>(carCalls) : 0.0;
    std::printf("Steering cost (real city, %zu walkers, %zu traffic cars, fixed step 0.02 s, one core)\n",
                walkers.size(), cars.size());
    std::printf("  walker steering (20 probe headings, 2 rays each): %.2f us per walker per step\n", usSteer);
    std::printf("  traffic car driver step (7 sensor rays and the driving rules): %.2f us per car per step\n",
                usCar);
    std::printf("  %d walkers' steering: %.2f ms per step, %.0fx real time on its own\n", count,
                usSteer * count / 1000.0, 20000.0 / (usSteer * count));

    // 2. The whole scene with the crowd, against real time.
    long moving = 0, samples = 0;
    t0 = Clock::now();
    const int frames = static_cast<int>(seconds / 0.02f);
    for (int f = 0; f < frames; ++f) {
        w.frame(0.02f);
        if (f % 50) continue;
        for (CityWalker* c : activeWalkers(w)) {
            ++samples;
            moving += c->isMoving();
        }
    }
    const double wall = secondsSince(t0);
    std::printf(
        "  whole scene with %d walkers and the traffic: %.0f s simulated in %.1f s wall (%.1fx real time); "
        "%.0f%% of walker samples moving\n\n",
        spawner->ActiveCount(), seconds, wall, seconds / wall, samples ? 100.0 * moving / samples : 0.0);
}

void soak(float seconds) {
    CitySoakOptions o;
    o.seconds = seconds;
    setenv("TAXI_PEDESTRIANS", "walkers", 1);
    PedestrianCitySoak s(o);
    unsetenv("TAXI_PEDESTRIANS");
    if (!s.ready()) {
        std::printf("soak: the Gameplay scene did not load with its pedestrians\n");
        return;
    }
    auto t0 = Clock::now();
    PedestrianSoakResult r = s.run();
    const double wall = secondsSince(t0);
    r.print("pedestrian soak, 15 walkers and 20 reactive pedestrians, player walking the loop at 4 m/s");
    std::printf("  wall time %.1f s (%.0fx real time)\n\n", wall, seconds / wall);
}

}  // namespace

int main(int argc, char** argv) {
    eng::log::setConsoleLevel(eng::LogLevel::Warning);
    int crowdSize = 200;
    float crowdSeconds = 60.0f, soakSeconds = 600.0f;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--crowd") && i + 1 < argc)
            crowdSize = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--crowd-seconds") && i + 1 < argc)
            crowdSeconds = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--soak") && i + 1 < argc)
            soakSeconds = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--no-soak"))
            soakSeconds = 0.0f;
        else {
            std::printf(
                "usage: bench_pedestrians [--crowd N] [--crowd-seconds S] [--soak SECONDS] [--no-soak]\n");
            return 2;
        }
    }
    if (crowdSize > 0) crowd(crowdSize, crowdSeconds);
    if (soakSeconds > 0.0f) soak(soakSeconds);
    return 0;
}

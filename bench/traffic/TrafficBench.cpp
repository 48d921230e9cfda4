// Cost of one physics step of a traffic scene (drivers + wheels + rigid bodies) against the number
// of traffic cars placed directly on one waypoint loop, split into the drivers' share and the
// physics world's share; then the long soaks (30 cars for 10 simulated minutes on the loop and
// with the spawner) and the same in the real city of the "Gameplay" scene, with their figures.
// Also the cost of 5 chasing police cars beside 30 traffic cars, and the police route planning.
//   bench_traffic [--cars 10,30,...] [--rounds N] [--no-police] [--soak SECONDS] [--no-soak] [--city SECONDS]
//   [--no-city]
//                 [--place N] [--max N] [--radius M] [--away] [--walk M/S] [--dump PREFIX EVERY]  (one city
//                 experiment)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/police/PoliceCarAI.h"
#include "game/police/PoliceSetup.h"
#include "game/police/WantedSystem.h"
#include "game/road/WaypointNetwork.h"
#include "tests/game/police/PoliceTestCar.h"
#include "tests/game/traffic/TrafficSoak.h"
#include "tests/game/traffic/TrafficTestTrack.h"
#include "tests/game/world/CityTrafficSoak.h"

using namespace taxi;
using namespace taxi::test;
using Clock = std::chrono::steady_clock;

namespace {

// Marks the moment the physics world starts (created before it) or ends (created after it) its
// step; behaviours' physics-step callbacks run before any system's.
struct StepMark : eng::WorldSystem {
    Clock::time_point at;
    void physicsStep(float) override { at = Clock::now(); }
};
struct MarkBefore : StepMark {};
struct MarkAfter : StepMark {};

constexpr float kStepSeconds = 0.02f;

struct Round {
    double msStep, msDrivers, msPhysics;
};

struct Row {
    int cars;
    std::vector<Round> rounds;  // in the order run
    Round median, best;         // by ms/step
    double simPerWall(const Round& r) const { return kStepSeconds * 1000.0 / r.msStep; }
};

// One scene, warmed up, then the same measured window several times over: this machine's figures
// swing from run to run, so the median round is the figure and the best one shows the floor.
Row measure(int cars, int rounds) {
    eng::World world;
    world.random().setSeed(42);
    auto& before = world.system<MarkBefore>();
    world.system<eng::PhysicsWorld>();
    auto& after = world.system<MarkAfter>();
    // About 20 m of loop per car, a 4:3 rectangle.
    float perimeter = std::max(1600.0f, 20.0f * cars);
    float halfX = perimeter / 7.0f, halfZ = 0.75f * halfX;
    makeGround(world, 2.0f * halfX + 200.0f);
    TrafficTrack track = makeRectLoop(world, halfX, halfZ);
    eng::SceneObject* tpl = makeTrafficCarTemplate(world);
    placeCarsOnLoop(world, *tpl, track, cars);
    const float dt = kStepSeconds;
    for (int i = 0; i < 150; ++i) world.frame(dt);  // start-up and settling
    int steps = cars >= 1000 ? 250 : (cars >= 300 ? 500 : 1500);
    Row r;
    r.cars = cars;
    for (int k = 0; k < rounds; ++k) {
        double total = 0, drivers = 0, physics = 0;
        for (int i = 0; i < steps; ++i) {
            auto t0 = Clock::now();
            world.frame(dt);
            auto t1 = Clock::now();
            total += std::chrono::duration<double, std::milli>(t1 - t0).count();
            drivers += std::chrono::duration<double, std::milli>(before.at - t0).count();
            physics += std::chrono::duration<double, std::milli>(after.at - before.at).count();
        }
        r.rounds.push_back({total / steps, drivers / steps, physics / steps});
    }
    std::vector<Round> sorted = r.rounds;
    std::sort(sorted.begin(), sorted.end(),
              [](const Round& a, const Round& b) { return a.msStep < b.msStep; });
    r.best = sorted.front();
    r.median = sorted[sorted.size() / 2];
    return r;
}

void soaks(float seconds) {
    for (int which = 0; which < 2; ++which) {
        eng::World world;
        world.random().setSeed(1404);
        world.system<eng::PhysicsWorld>();
        makeGround(world, 1400.0f);
        TrafficTrack track = makeRectLoop(world, 250.0f, 150.0f);
        eng::SceneObject* tpl = makeTrafficCarTemplate(world);
        TrafficSoak soak(world, [&](const eng::Vec3& p) { return track.distanceToRoad(p); });
        eng::SceneObject* player = nullptr;
        if (which == 0) {
            placeCarsOnLoop(world, *tpl, track, 30);
        } else {
            player = world.createObject("Player");
            player->setPosition(track.points[0]);
            auto* sp = world.createObject("CarSpawner")->addComponent<CarSpawner>();
            sp->carTemplates = {tpl};
            sp->waypointsParent = track.root;
            sp->player = player;
            sp->maxCars = 30;
            soak.spawner = sp;
            // A ghost player going round the loop at 8 m/s.
            soak.beforeFrame = [&](float t) { player->setPosition(track.pointAt(8.0f * t)); };
        }
        auto t0 = Clock::now();
        SoakStats s = soak.run(seconds);
        double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        s.print(which == 0 ? "loop soak, 30 cars placed on a 1.6 km loop"
                           : "spawner soak, maxCars 30, player going round");
        std::printf("  wall time %.1f s (%.0fx real time)\n\n", wall, s.simSeconds / wall);
    }
}

// The real city: 30 cars round the player standing at the garage, then round a player walking the
// loop at 10 m/s (so the ring sweeps the whole city).
void citySoaks(float seconds) {
    for (float speed : {0.0f, 10.0f}) {
        CitySoakOptions o;
        o.seconds = seconds;
        o.maxCars = 30;
        o.playerSpeed = speed;
        auto t0 = Clock::now();
        CityTrafficSoak city(o);
        if (!city.ready()) {
            std::printf("city soak: the Gameplay scene did not load\n");
            return;
        }
        double build = std::chrono::duration<double>(Clock::now() - t0).count();
        t0 = Clock::now();
        CitySoakResult r = city.run();
        double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        // TAXI_SOAK_DUMP=FILE: the last moment of each soak, for plotting (FILE.0, FILE.1).
        if (const char* d = std::getenv("TAXI_SOAK_DUMP"))
            if (std::FILE* f = std::fopen((std::string(d) + (speed > 0.0f ? ".1" : ".0")).c_str(), "w")) {
                city.dump(f);
                std::fclose(f);
            }
        r.print(speed > 0.0f ? "city soak, maxCars 30, player walking the loop at 10 m/s"
                             : "city soak, maxCars 30, player standing at the garage");
        std::printf("  scene build %.1f s, wall time %.1f s (%.0fx real time)\n\n", build, wall,
                    r.stats.simSeconds / wall);
        std::fflush(stdout);
    }
}

// 30 traffic cars on a 1.6 km loop and a ghost player going round it at 8 m/s; with police, 5
// stars bring 5 police cars chasing it. The drivers' share of the step, without and with police.
double policeSceneMs(int police, double* replanUs, double* buildMs, int* nodes) {
    eng::World world;
    world.random().setSeed(42);
    auto& before = world.system<MarkBefore>();
    world.system<eng::PhysicsWorld>();
    makeGround(world, 1400.0f);
    TrafficTrack track = makeRectLoop(world, 230.0f, 170.0f);
    eng::SceneObject* tpl = makeTrafficCarTemplate(world);
    placeCarsOnLoop(world, *tpl, track, 30);
    eng::SceneObject* player = world.createObject("Player");
    auto ghost = [&](float t) { player->setPosition(track.pointAt(8.0f * t)); };
    WantedSystem* ws = nullptr;
    if (police > 0) {
        eng::SceneObject* body = makePoliceCarBody(world, "PoliceCar");
        body->setPosition({0, -100, 0});
        body->markAsTemplate();
        PoliceSceneLinks links;
        links.policeTemplate = body;
        links.waypointRoot = track.root;
        links.player = player;
        ws = addPolice(world.activeScene(), links);
        ws->maxPoliceCount = police;
        ws->spawnCooldown = 0.2f;
        ws->hiddenSecondsPerStar = 1e6f;
        ws->arrestFine = 0;
        ws->SetWantedLevel(5);
    }
    const float dt = 0.02f;
    float t = 0.0f;
    for (int i = 0; i < 500; ++i, t += dt) {  // start-up, spawning and settling
        ghost(t);
        world.frame(dt);
    }
    const int steps = 1500;
    double drivers = 0;
    for (int i = 0; i < steps; ++i, t += dt) {
        ghost(t);
        auto t0 = Clock::now();
        world.frame(dt);
        drivers += std::chrono::duration<double, std::milli>(before.at - t0).count();
    }
    if (ws && replanUs && buildMs && nodes) {
        PoliceCarAI* ai = nullptr;
        for (auto& r : ws->_activePoliceCars)
            if (r.get()) ai = r.get();
        WaypointNetwork* net = ai ? ai->nodes() : nullptr;
        *nodes = net ? net->count() : 0;
        if (net && net->count() > 1) {
            const int n = net->count(), plans = 2000;
            size_t sum = 0;
            auto t0 = Clock::now();
            for (int k = 0; k < plans; ++k)
                sum += net->FindPathAStar((k * 7919) % n, (k * 104729 + n / 2) % n).size();
            *replanUs = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / plans;
            t0 = Clock::now();
            net->BuildGraph(ai->graphSettings);
            *buildMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            if (sum == 0) std::printf("  (no routes found)\n");
        }
    }
    return drivers / steps;
}

void policeCost() {
    double replanUs = 0, buildMs = 0;
    int nodes = 0;
    const double without = policeSceneMs(0, nullptr, nullptr, nullptr);
    const double with = policeSceneMs(5, &replanUs, &buildMs, &nodes);
    std::printf(
        "Police beside traffic (30 traffic cars, 5 chasing police cars, fixed step 0.02 s, one core)\n");
    std::printf(
        "  drivers' share of a step: %.3f ms without police, %.3f ms with; %.1f us per police car per step\n",
        without, with, (with - without) * 1000.0 / 5.0);
    std::printf(
        "  route planning on %d waypoints: %.1f us per A* search; graph build %.2f ms per police car\n\n",
        nodes, replanUs, buildMs);
}

}  // namespace

int main(int argc, char** argv) {
    eng::log::setConsoleLevel(eng::LogLevel::Warning);
    std::vector<int> counts = {10, 30, 100, 300, 1000};
    float soakSeconds = 600.0f, citySeconds = 600.0f;
    // Developer experiment in the city: --place N cars on the loop, --away player, --dump PREFIX EVERY.
    CitySoakOptions experiment;
    bool experimenting = false;
    bool police = true;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cars") && i + 1 < argc) {
            counts.clear();
            for (char* p = std::strtok(argv[++i], ","); p; p = std::strtok(nullptr, ","))
                if (std::atoi(p) > 0) counts.push_back(std::atoi(p));  // "--cars 0": no step costs
        } else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--soak") && i + 1 < argc) {
            soakSeconds = static_cast<float>(std::atof(argv[++i]));
        } else if (!std::strcmp(argv[i], "--no-police")) {
            police = false;
        } else if (!std::strcmp(argv[i], "--no-soak")) {
            soakSeconds = 0.0f;
        } else if (!std::strcmp(argv[i], "--city") && i + 1 < argc) {
            citySeconds = static_cast<float>(std::atof(argv[++i]));
        } else if (!std::strcmp(argv[i], "--no-city")) {
            citySeconds = 0.0f;
        } else if (!std::strcmp(argv[i], "--place") && i + 1 < argc) {
            experiment.placeCars = std::atoi(argv[++i]);
            experimenting = true;
        } else if (!std::strcmp(argv[i], "--max") && i + 1 < argc) {
            experiment.maxCars = std::atoi(argv[++i]);
            experimenting = true;
        } else if (!std::strcmp(argv[i], "--radius") && i + 1 < argc) {
            experiment.spawnRadius = static_cast<float>(std::atof(argv[++i]));
            experimenting = true;
        } else if (!std::strcmp(argv[i], "--away")) {
            experiment.playerAway = experimenting = true;
        } else if (!std::strcmp(argv[i], "--walk") && i + 1 < argc) {
            experiment.playerSpeed = static_cast<float>(std::atof(argv[++i]));
            experimenting = true;
        } else if (!std::strcmp(argv[i], "--dump") && i + 2 < argc) {
            experiment.dumpPrefix = argv[++i];
            experiment.dumpEvery = static_cast<float>(std::atof(argv[++i]));
            experimenting = true;
        }
    }
    if (!counts.empty()) {
        std::printf(
            "Traffic step cost (fixed step 0.02 s, one core; cars placed on one loop, ~20 m apart)\n"
            "median of %d rounds after a warm-up (drivers and physics of that round), then the best round "
            "and every round's ms/step\n",
            rounds);
        std::printf("%6s %10s %10s %10s %12s %12s %9s %7s  %s\n", "cars", "ms/step", "drivers", "physics",
                    "sim s/wall s", "us/car/step", "best ms", "best x", "rounds ms/step");
    }
    for (int n : counts) {
        Row r = measure(n, rounds);
        std::printf("%6d %10.3f %10.3f %10.3f %12.1f %12.2f %9.3f %7.1f ", r.cars, r.median.msStep,
                    r.median.msDrivers, r.median.msPhysics, r.simPerWall(r.median),
                    r.median.msStep * 1000.0 / n, r.best.msStep, r.simPerWall(r.best));
        for (const Round& k : r.rounds) std::printf(" %.2f", k.msStep);
        std::printf("\n");
        std::fflush(stdout);
    }
    if (!counts.empty()) std::printf("\n");
    if (police) policeCost();
    if (soakSeconds > 0.0f) soaks(soakSeconds);
    if (experimenting) {
        experiment.seconds = citySeconds;
        CityTrafficSoak city(experiment);
        CitySoakResult r = city.run();
        r.print("city experiment");
    } else if (citySeconds > 0.0f) {
        citySoaks(citySeconds);
    }
    return 0;
}

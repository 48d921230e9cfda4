// The "Gameplay" scene run headless on the calling thread, as `taxi --headless --scene Gameplay
// --fixed-dt 0.02` runs it: simulated seconds per second of CPU time (the figure a loaded machine
// disturbs least) and of wall time, for three populations: traffic and passengers without
// pedestrians ("none"), the default city, and the full one (walkers and reactive pedestrians,
// passengers, a 3-star chase); with the moving-object query hierarchy's rebuilds and refits, the
// Bullet bodies made anew and the scene queries asked. Pin
// it to one core for the one-core figure:
//   taskset -c 0 bench_world_headless [--seconds 300] [--only none|default|full]
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "game/world/GameScenes.h"

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void run(const char* label, const char* pedestrians, const char* wanted, float seconds) {
    if (pedestrians)
        setenv("TAXI_PEDESTRIANS", pedestrians, 1);
    else
        unsetenv("TAXI_PEDESTRIANS");
    if (wanted)
        setenv("TAXI_WANTED", wanted, 1);
    else
        unsetenv("TAXI_WANTED");
    eng::World world;
    world.random().setSeed(1);
    world.system<eng::RenderSystem>();
    world.system<eng::Input>();
    eng::AudioSystem::install(world, eng::AudioBackend::Silent);
    world.system<eng::UiSystem>().setScreenSize({1280, 720});
    const double c0 = cpuSeconds(), w0 = wallSeconds();
    world.loadScene("Gameplay");
    world.frame(0.02f);
    const double c1 = cpuSeconds(), w1 = wallSeconds();
    auto& physics = world.system<eng::PhysicsWorld>();
    const eng::PhysicsWorld::QueryStats q0 = physics.queryStats();
    int frames = 0;
    while (world.clock().time < seconds) {
        world.frame(0.02f);
        ++frames;
    }
    const double c2 = cpuSeconds(), w2 = wallSeconds();
    const eng::PhysicsWorld::QueryStats q1 = physics.queryStats();
    const double sim = world.clock().time - 0.02;
    std::printf(
        "%-8s start %.2f s cpu (%.2f wall); %d frames: %.1fx real time by cpu, %.1fx by wall, "
        "%.3f ms cpu a frame\n",
        label, c1 - c0, w1 - w0, frames, sim / (c2 - c1), sim / (w2 - w1), 1000.0 * (c2 - c1) / frames);
    const double steps = q1.steps - q0.steps;
    std::printf(
        "%-8s moving hierarchy: %d shapes, %.3f rebuilds and %.3f whole refits a step, "
        "%.2f single refits a frame; %.3f Bullet body rebuilds a step\n",
        label, q1.movingShapes, (q1.movingRebuilds - q0.movingRebuilds) / steps,
        (q1.movingRefits - q0.movingRefits) / steps,
        static_cast<double>(q1.movingSingleRefits - q0.movingSingleRefits) / frames,
        (q1.bodyRebuilds - q0.bodyRebuilds) / steps);
    std::printf("%-8s queries a frame: %.1f rays, %.2f sphere sweeps, %.2f capsule sweeps, %.2f overlaps\n",
                label, static_cast<double>(q1.rays - q0.rays) / frames,
                static_cast<double>(q1.sphereSweeps - q0.sphereSweeps) / frames,
                static_cast<double>(q1.capsuleSweeps - q0.capsuleSweeps) / frames,
                static_cast<double>(q1.overlaps - q0.overlaps) / frames);
}

}  // namespace

int main(int argc, char** argv) {
    float seconds = 300.0f;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = static_cast<float>(std::atof(argv[i + 1]));
        if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    }
    eng::log::setConsoleLevel(eng::LogLevel::Warning);
    char tmpl[] = "/tmp/taxi-bench-XXXXXX";
    if (!mkdtemp(tmpl) || !eng::DataFolder::set(tmpl)) return 1;
    taxi::registerGameScenes();
    std::printf("headless Gameplay, %.0f simulated seconds at 0.02 s a frame\n", seconds);
    if (only.empty() || only == "none") run("none", "none", nullptr, seconds);
    if (only.empty() || only == "default") run("default", nullptr, nullptr, seconds);
    if (only.empty() || only == "full") run("full", "both", "3", seconds);
    return 0;
}

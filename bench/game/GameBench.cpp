// The whole game with the bot driving: the "Gameplay" scene headless at 0.02 s a frame, as
// `taxi --headless --autopilot --scene Gameplay --fixed-dt 0.02` runs it, with the default population
// and with 2x, 4x and 10x the traffic and pedestrians; then a rendered run at 1280x720. One table:
// simulated seconds per wall second, milliseconds a frame by phase, p50/p99 frame, peak and
// growing memory, cars and figures in play, passengers delivered. Each row runs in a process of
// its own, so the peak memory is the row's. Pin it to one core for the one-core figures:
//   taskset -c 0 bench_game [--seconds 120] [--only 1x|2x|4x|10x|render] [--seed N]
//   bench_game --deliveries        passengers delivered in 10 minutes, default seed and seeds 1-5
//   bench_game --only 1x --seconds 3600    the hour: memory growth
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/BenchWorld.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Window.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "game/autopilot/Autopilot.h"
#include "game/pedestrians/CityWalkerSpawner.h"
#include "game/pedestrians/PedestrianSpawner.h"
#include "game/traffic/CarSpawner.h"
#include "game/world/GameScenes.h"

namespace {

using Clock = std::chrono::steady_clock;

// Kilobytes of the process's resident memory: now, or at its peak.
long memoryKb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

struct Config {
    std::string name;
    int multiplier = 1;
    bool render = false;
    float seconds = 120.0f;
    uint64_t seed = 0;  // 0: the game's default (random seed 1, the default city)
};

template <class T>
T* findComponent(eng::World& world) {
    for (eng::SceneObject* o : world.activeScene().objects())
        if (T* c = o->getComponent<T>()) return c;
    return nullptr;
}

int runOne(const Config& c) {
    // BENCH_DEBUG=1 prints the bot's events and trace, to see where a run's time went.
    eng::log::setConsoleLevel(std::getenv("BENCH_DEBUG") ? eng::LogLevel::Debug : eng::LogLevel::Warning);
    char tmpl[] = "/tmp/taxi-bench-XXXXXX";
    if (!mkdtemp(tmpl) || !eng::DataFolder::set(tmpl)) return 1;
    eng::PreferenceStore::instance().open(tmpl);
    // A player who chose the garage's first car.
    eng::PreferenceStore::instance().setString("SelectedCarName", "Pride");
    std::unique_ptr<eng::Window> win;
    if (c.render) {
        win = bench::openHiddenWindow();
        if (!win->hasGL()) {
            std::printf("%-7s no GL: nothing to measure\n", c.name.c_str());
            return 0;
        }
    }
    eng::World world;
    world.random().setSeed(c.seed ? c.seed : 1);
    if (c.seed) taxi::setCitySeed(c.seed);
    bench::installGameSystems(world, win.get());
    auto& rs = world.system<eng::RenderSystem>();
    taxi::SceneOptions so;
    so.autopilot = true;
    taxi::setSceneOptions(so);
    taxi::registerGameScenes();
    world.loadScene("Gameplay");
    world.frame(0.02f);
    if (auto* s = findComponent<taxi::CarSpawner>(world); s && c.multiplier > 1) {
        // The game keeps its cars in a ring round the player; more of them need the whole loop,
        // spaced closer.
        s->maxCars *= c.multiplier;
        s->minSpawnDistanceSqr = 40.0f * 40.0f;
        s->maxSpawnDistanceSqr = 800.0f * 800.0f;
        s->spawnRadius = std::min(s->spawnRadius, 60.0f / static_cast<float>(c.multiplier));
    }
    if (auto* s = findComponent<taxi::CityWalkerSpawner>(world))
        s->SetMaxWalkers(s->maxWalkers * c.multiplier);
    if (auto* s = findComponent<taxi::PedestrianSpawner>(world)) s->maxPedestrians *= c.multiplier;
    eng::SceneObject* botObject = world.find("Autopilot");
    taxi::Autopilot* bot = botObject ? botObject->getComponent<taxi::Autopilot>() : nullptr;

    world.phaseTiming = true;
    eng::World::FramePhases sum;
    std::vector<double> frameMs;
    long rssEarly = 0;
    int draws = 0, triangles = 0;
    const int frames = static_cast<int>(c.seconds / 0.02f + 0.5f);
    frameMs.reserve(static_cast<size_t>(frames));
    const auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        const auto a = Clock::now();
        world.frame(0.02f);
        if (c.render) glFinish();
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        const eng::World::FramePhases& p = world.lastPhases();
        sum.input += p.input;
        sum.behaviourSteps += p.behaviourSteps;
        sum.physics += p.physics;
        sum.update += p.update;
        sum.routines += p.routines;
        sum.interface += p.interface;
        sum.render += p.render;
        sum.cleanup += p.cleanup;
        if (f == frames / 10) rssEarly = memoryKb("VmRSS:");
        draws = std::max(draws, rs.stats().draws);
        triangles = std::max(triangles, rs.stats().triangles);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const long rssEnd = memoryKb("VmRSS:");
    std::sort(frameMs.begin(), frameMs.end());
    const double n = static_cast<double>(frames);
    int figures = 0;
    for (eng::SceneObject* o : world.activeScene().objects())
        if (o->activeInHierarchy() && o->compareTag("npc")) ++figures;
    std::printf(
        "%-7s %6.1fx %6.2f | %5.2f %5.2f %5.2f %5.2f %5.2f %5.2f %5.2f | %6.2f %6.2f | %5ld %+5.1f%% | %4zu "
        "%4d | %3d",
        c.name.c_str(), c.seconds / wall, 1000.0 * wall / n, sum.behaviourSteps / n, sum.physics / n,
        sum.update / n, sum.routines / n, sum.interface / n, sum.render / n, (sum.input + sum.cleanup) / n,
        frameMs[frameMs.size() / 2], frameMs[frameMs.size() * 99 / 100], memoryKb("VmHWM:") / 1024,
        rssEarly > 0 ? 100.0 * static_cast<double>(rssEnd - rssEarly) / static_cast<double>(rssEarly) : 0.0,
        world.findAllWithTag("Car").size(), figures, bot ? bot->delivered : -1);
    if (c.render) std::printf(" | %d draws, %d triangles", draws, triangles);
    std::printf("\n");
    std::fflush(stdout);
    eng::PreferenceStore::instance().close();
    // The row's save folder is of no use once it is measured.
    std::error_code ignored;
    std::filesystem::remove_all(tmpl, ignored);
    return 0;
}

int runChild(const char* self, const std::string& args) {
    std::fflush(stdout);
    const std::string cmd = std::string(self) + " --child " + args;
    return std::system(cmd.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Config c;
    std::string only;
    bool child = false, deliveries = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--child")
            child = true;
        else if (a == "--deliveries")
            deliveries = true;
        else if (a == "--seconds" && i + 1 < argc)
            c.seconds = static_cast<float>(std::atof(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--seed" && i + 1 < argc)
            c.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--name" && i + 1 < argc)
            c.name = argv[++i];
    }
    if (child) {
        if (c.name.empty()) c.name = only.empty() ? "1x" : only;
        c.render = only == "render";
        c.multiplier = c.render ? 1 : std::max(1, std::atoi(only.c_str()));
        return runOne(c);
    }
    const std::string seconds = " --seconds " + std::to_string(c.seconds);
    if (deliveries) {
        std::printf(
            "passengers delivered in 600 simulated seconds (the last column), bot in the garage's first "
            "car\n");
        std::printf(
            "seed    sim/wall ms/fr | steps  phys  updt  rout  ui    rndr  rest  |  p50    p99   | peak  "
            "growth | "
            "cars figs | del\n");
        for (uint64_t seed : {0, 1, 2, 3, 4, 5})
            runChild(argv[0], "--only 1x --seconds 600 --seed " + std::to_string(seed) + " --name " +
                                  (seed ? "seed" + std::to_string(seed) : std::string("default")));
        return 0;
    }
    std::printf(
        "Gameplay with the bot driving, %.0f simulated seconds at 0.02 s a frame (headless unless render)\n",
        static_cast<double>(c.seconds));
    std::printf(
        "run     sim/wall ms/fr | steps  phys  updt  rout  ui    rndr  rest  |  p50    p99   | peak  growth "
        "| "
        "cars figs | del\n");
    std::printf(
        "        (ms a frame: behaviours' physics steps (AI, driving), physics world, per-frame callbacks, "
        "routines,\n"
        "         tweens and interface, render, input and cleanup; peak MB, resident growth from 1/10 of the "
        "run)\n");
    const std::string seedArg = c.seed ? " --seed " + std::to_string(c.seed) : "";
    for (const char* run : {"1x", "2x", "4x", "10x", "render"}) {
        if (!only.empty() && only != run) continue;
        const std::string secs = std::string(run) == "render" && only.empty() ? " --seconds 20" : seconds;
        runChild(argv[0], std::string("--only ") + run + secs + seedArg);
    }
    return 0;
}

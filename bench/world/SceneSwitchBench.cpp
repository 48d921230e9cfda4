// The switch from the menu to the city as the player sees it: the start button pressed, the
// loading screen up while "Gameplay" builds one piece a frame (the navigation baking on a worker),
// then the city's first frames under the fading screen. Prints every frame of the switch with the
// loading bar's fill and the build step that ran in it, then the longest frame of each phase and
// the whole switch time, at 1280x720 on whatever GL the machine has; twice: the first bakes the
// navigation mesh, the second loads it from the cache the first one wrote.
//   SDL_VIDEODRIVER=offscreen bench_world_switch [--headless] [--quiet]
// Run it with `taskset -c 0` too: on one core the bake's workers share the core with the frames.
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/BenchWorld.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMesh.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Window.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/menus/MenuHUD.h"
#include "game/menus/SceneLoadingScreen.h"
#include "game/world/GameScenes.h"
#include "game/world/GameplayScene.h"

using Clock = std::chrono::steady_clock;

namespace {
double msSince(Clock::time_point a) {
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

// The city's build steps, each timed, so that a long frame names the step inside it.
struct StepTimes {
    int lastStep = -1;
    double lastMs = 0;
};
StepTimes g_steps;

void registerTimedGameplay() {
    eng::World::registerStagedScene("Gameplay", [] {
        taxi::GameplayScene::Options o;
        std::vector<eng::SceneStep> steps = taxi::GameplayScene::steps(o);
        std::vector<eng::SceneStep> timed;
        for (size_t i = 0; i < steps.size(); ++i)
            timed.push_back([i, step = std::move(steps[i])](eng::Scene& s) {
                const auto a = Clock::now();
                const bool done = step(s);
                g_steps.lastStep = static_cast<int>(i);
                g_steps.lastMs = msSince(a);
                return done;
            });
        return timed;
    });
}

struct Phase {
    const char* name;
    double longest = 0;
    int longestFrame = 0;
    int frames = 0;
    double total = 0;
    void add(int frame, double ms) {
        if (ms > longest) {
            longest = ms;
            longestFrame = frame;
        }
        ++frames;
        total += ms;
    }
};

// From the menu (loaded and run a moment) to the city's first frames; false when the menu has no
// MenuHUD.
bool switchOnce(eng::World& world, bool headless, bool quiet) {
    world.loadScene("Menu");
    Phase menu{"the menu before the switch"};
    for (int f = 0; f < 30; ++f) {
        const auto a = Clock::now();
        world.frame(0.02f);
        if (!headless) glFinish();
        if (f >= 10) menu.add(f + 1, msSince(a));
    }
    auto* hud = world.findObjectOfType<taxi::MenuHUD>();
    if (!hud) {
        std::printf("no MenuHUD in the menu\n");
        return false;
    }
    if (!quiet) std::printf("frame  ms      bar    step (ms)    active scene\n");
    const auto start = Clock::now();
    hud->StartGame();
    Phase building{"building (menu gone, city not yet active)"};
    Phase fading{"city's first frames under the fading screen"};
    std::vector<float> bars;
    int frames = 0, afterActive = 0;
    while (afterActive < 5 && frames < 200000) {
        g_steps.lastStep = -1;
        const bool wasBuilding = world.activeScene().name() != "Gameplay" || world.sceneBuildPending();
        const auto a = Clock::now();
        world.frame(0.02f);
        if (!headless) glFinish();
        const double ms = msSince(a);
        ++frames;
        (wasBuilding ? building : fading).add(frames, ms);
        const float bar = taxi::SceneLoadingScreen::barFill(world);
        if (bars.empty() || bar != bars.back()) bars.push_back(bar);
        const bool active = world.activeScene().name() == "Gameplay" && !world.sceneBuildPending();
        if (!quiet) {
            char step[32] = "";
            if (g_steps.lastStep >= 0)
                std::snprintf(step, sizeof step, "%2d (%6.1f)", g_steps.lastStep, g_steps.lastMs);
            std::printf("%5d  %6.1f  %5.2f  %-12s %s%s\n", frames, ms, bar, step,
                        world.activeScene().name().c_str(), world.sceneBuildPending() ? " (building)" : "");
        }
        if (active && bar < 0) ++afterActive;
    }
    const double total = msSince(start);
    std::printf("loading bar:");
    for (float b : bars) std::printf(" %.2f", b);
    std::printf("\n");
    for (const Phase* p : {&menu, &building, &fading})
        std::printf("%-45s %4d frames, longest %6.1f ms (frame %d), mean %5.1f ms\n", p->name, p->frames,
                    p->longest, p->longestFrame, p->frames ? p->total / p->frames : 0.0);
    std::printf("switch: %.0f ms over %d frames, longest frame %.1f ms\n", total, frames,
                std::max(building.longest, fading.longest));
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    bool headless = false, quiet = false;
    for (int i = 1; i < argc; ++i) {
        headless = headless || std::strcmp(argv[i], "--headless") == 0;
        quiet = quiet || std::strcmp(argv[i], "--quiet") == 0;
    }
    eng::log::setConsoleLevel(eng::LogLevel::Warning);
    if (!bench::useTempDataFolder()) return 1;
    std::unique_ptr<eng::Window> win;
    if (!headless) {
        win = bench::openHiddenWindow();
        if (!win->hasGL()) {
            std::printf("no GL: run with --headless\n");
            return 0;
        }
    }
    eng::World world;
    bench::installGameSystems(world, win.get());
    taxi::registerGameScenes();
    registerTimedGameplay();

    // The program keeps the city's navigation mesh in its data folder: the first switch bakes it,
    // the next one loads it.
    auto& nav = world.system<eng::NavMesh>();
    nav.cacheFile = eng::DataFolder::file("navmesh.cache");
    std::printf("%s, frame time as measured (the game clock steps 20 ms a frame)\n",
                headless ? "headless" : "1280x720 GL");
    for (const char* run :
         {"first switch (the navigation mesh bakes)", "next switch (the mesh from the cache)"}) {
        std::printf("== %s\n", run);
        if (!switchOnce(world, headless, quiet)) return 1;
    }
    return 0;
}

// The Gameplay scene as the player sees it: build time, object counts, triangles and draw calls
// and frame time at 1280x720 on whatever GL the machine has (llvmpipe offscreen in CI), with the
// traffic running, for each first view (on foot, in the car, from above) and each picture quality
// of the settings panel (0 low, 1 medium, 2 high).
//   SDL_VIDEODRIVER=offscreen bench_world_city [frames] [--view foot|car|top|all] [--quality 0|1|2|all]
// Wall time depends on how busy the machine is (llvmpipe draws on worker threads). The main thread's
// CPU time per frame is steadier; with LP_NUM_THREADS=0 llvmpipe draws on the main thread too, so
// that figure is the whole frame's work on one core, whatever else runs. Where a frame goes: the
// simulation (every frame phase but drawing), the render phase on the main thread (culling, batching
// and the GL calls, which shade vertices on llvmpipe) and the wait for the GL to finish the pixels;
// point lights lit, because each one costs every pixel of the surfaces it reaches.
#include <GLES3/gl3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "game/progress/GameManager.h"
#include "game/world/GameScenes.h"

using Clock = std::chrono::steady_clock;

namespace {

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double percentile95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() * 95 / 100];
}

// Objects, renderers and the triangles of the city's parts (the children of "City"), before culling.
void printScene(eng::World& world) {
    int objects = 0, renderers = 0, statics = 0;
    std::map<std::string, long> partTriangles;
    for (eng::SceneObject* o : world.activeScene().objects()) {
        ++objects;
        for (auto* r : o->getComponents<eng::MeshRenderer>()) {
            ++renderers;
            statics += r->isStatic;
            const eng::SceneObject* part = o;
            while (part->parent() && part->parent()->parent()) part = part->parent();
            if (part->parent() && part->parent()->name == "City" && r->mesh)
                partTriangles[part->name] += r->mesh->triangleCount();
        }
    }
    std::printf("objects: %d, mesh renderers: %d (%d static)\n", objects, renderers, statics);
    std::printf("city triangles by part (near and far models together):");
    for (const auto& [name, tris] : partTriangles) std::printf(" %s %ld,", name.c_str(), tris);
    std::printf("\n");
}

std::vector<std::string> choices(const std::string& arg, const std::vector<std::string>& all) {
    if (arg == "all") return all;
    return {arg};
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 200;
    std::string viewArg = "all", qualityArg = "2";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--view") == 0 && i + 1 < argc)
            viewArg = argv[++i];
        else if (std::strcmp(argv[i], "--quality") == 0 && i + 1 < argc)
            qualityArg = argv[++i];
        else
            frames = std::max(1, std::atoi(argv[i]));
    }
    eng::log::setConsoleLevel(eng::LogLevel::Warning);
    if (!bench::useTempDataFolder()) return 1;
    auto win = bench::openHiddenWindow();
    if (!win->hasGL()) {
        std::printf("no GL: nothing to measure\n");
        return 0;
    }
    eng::World world;
    bench::installGameSystems(world, win.get());
    auto& rs = world.system<eng::RenderSystem>();
    taxi::registerGameScenes();
    std::printf("GL: %s; LP_NUM_THREADS=%s\n", win->glDescription().c_str(),
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(default)");
    std::printf("%-5s %-7s %9s %9s %9s %10s %6s %8s %8s %6s %6s %6s %6s\n", "view", "quality", "median ms",
                "p95 ms", "cpu ms", "triangles", "draws", "batches", "culled", "sim", "render", "gl",
                "lights");

    bool first = true;
    for (const std::string& view : choices(viewArg, {"foot", "car", "top"}))
        for (const std::string& q : choices(qualityArg, {"0", "1", "2"})) {
            setenv("TAXI_CAMERA", view.c_str(), 1);
            auto t0 = Clock::now();
            world.loadScene("Gameplay");
            auto t1 = Clock::now();
            if (first) {
                std::printf("scene build (city, templates, nav bake): %.0f ms; nav mesh: %d polygons\n",
                            std::chrono::duration<double, std::milli>(t1 - t0).count(),
                            world.system<eng::NavMesh>().lastBakeStats().polygons);
                printScene(world);
                first = false;
            }
            // The settings panel applies the stored quality on its first frame.
            if (auto* gm = taxi::GameManager::Instance.get(); gm && gm->Data)
                gm->Data->qualityLevel = std::atoi(q.c_str());
            std::vector<double> wall, cpu, sim, render, gl;
            double triangles = 0, draws = 0, culled = 0, lights = 0;
            world.phaseTiming = true;
            for (int f = 0; f < frames + 10; ++f) {
                auto a = Clock::now();
                double c0 = threadMs();
                world.frame(0.02f);
                auto finishing = Clock::now();
                glFinish();
                double c1 = threadMs();
                auto b = Clock::now();
                if (f < 10) continue;
                wall.push_back(std::chrono::duration<double, std::milli>(b - a).count());
                cpu.push_back(c1 - c0);
                const eng::World::FramePhases& ph = world.lastPhases();
                sim.push_back(ph.total() - ph.render);
                render.push_back(ph.render);
                gl.push_back(std::chrono::duration<double, std::milli>(b - finishing).count());
                const eng::RenderStats& st = rs.stats();
                triangles += st.triangles;
                draws += st.draws;
                culled += st.culled + st.beyondRange;
                lights += st.pointLights;
            }
            world.phaseTiming = false;
            const double n = static_cast<double>(frames);
            std::printf("%-5s %-7s %9.2f %9.2f %9.2f %10.0f %6.0f %8d %8.0f %6.2f %6.2f %6.2f %6.1f\n",
                        view.c_str(), q.c_str(), median(wall), percentile95(wall), median(cpu), triangles / n,
                        draws / n, rs.stats().staticBatches, culled / n, median(sim), median(render),
                        median(gl), lights / n);
        }
    std::printf(
        "(triangles, draws, culled and lights: means per frame; ms: medians; cpu: the main thread's; sim, "
        "render, gl: ms of the frame's simulation, its render phase and the wait for the GL)\n");
    return 0;
}

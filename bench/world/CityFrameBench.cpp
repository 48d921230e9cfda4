// The Gameplay scene as the player sees it: build time, object counts, draw calls and frame time
// at 1280x720 on whatever GL the machine has (llvmpipe offscreen in CI), with the traffic running.
//   SDL_VIDEODRIVER=offscreen bench_world_city [frames] [--view foot|car|top]
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
#include "game/world/GameScenes.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    int frames = 300;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--view") == 0 && i + 1 < argc)
            setenv("TAXI_CAMERA", argv[++i], 1);
        else
            frames = std::max(1, std::atoi(argv[i]));
    }
    eng::log::setConsoleLevel(eng::LogLevel::Warning);
    char tmpl[] = "/tmp/taxi-bench-XXXXXX";
    if (!mkdtemp(tmpl) || !eng::DataFolder::set(tmpl)) return 1;
    eng::WindowSettings ws;
    ws.width = 1280;
    ws.height = 720;
    ws.vsync = false;
    ws.hidden = true;
    auto win = eng::Window::open(ws);
    if (!win->hasGL()) {
        std::printf("no GL: nothing to measure\n");
        return 0;
    }
    eng::World world;
    auto& rs = world.system<eng::RenderSystem>();
    rs.setRenderer(eng::createGlesRenderer());
    rs.setWindow(win.get());
    world.system<eng::Input>();
    eng::AudioSystem::install(world, eng::AudioBackend::Silent);
    auto& ui = world.system<eng::UiSystem>();
    ui.setTextureStore(&rs.textures());
    ui.setScreenSize({1280, 720});
    rs.onBuildOverlay.add([&ui](eng::DrawList2D& dl) { ui.buildDrawList(dl); });
    taxi::registerGameScenes();

    auto t0 = Clock::now();
    world.loadScene("Gameplay");
    auto t1 = Clock::now();
    int objects = 0, renderers = 0, statics = 0;
    for (eng::SceneObject* o : world.activeScene().objects()) {
        ++objects;
        for (auto* r : o->getComponents<eng::MeshRenderer>()) {
            ++renderers;
            statics += r->isStatic;
        }
    }
    std::vector<double> ms;
    int maxDraws = 0;
    for (int f = 0; f < frames + 10; ++f) {
        auto a = Clock::now();
        world.frame(0.02f);
        glFinish();
        auto b = Clock::now();
        if (f >= 10) ms.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        maxDraws = std::max(maxDraws, rs.stats().draws);
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    const eng::RenderStats& st = rs.stats();
    int cars = static_cast<int>(world.findAllWithTag("Car").size());
    std::printf("GL: %s\n", win->glDescription().c_str());
    std::printf("scene build (city, templates, nav bake): %.0f ms; nav mesh: %d polygons\n",
                std::chrono::duration<double, std::milli>(t1 - t0).count(),
                world.system<eng::NavMesh>().lastBakeStats().polygons);
    std::printf("objects: %d, mesh renderers: %d (%d static), cars in play: %d\n", objects, renderers,
                statics, cars);
    std::printf(
        "last frame: %d draws (most %d), %d triangles, %d static batches, %d culled, %d point lights\n",
        st.draws, maxDraws, st.triangles, st.staticBatches, st.culled, st.pointLights);
    std::printf("1280x720, %zu frames: mean %.2f ms/frame, median %.2f, p95 %.2f, max %.2f\n", ms.size(),
                sum / static_cast<double>(ms.size()), ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
    return 0;
}

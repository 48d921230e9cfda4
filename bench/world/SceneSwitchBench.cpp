// The switch from the menu to the city as the player sees it: the start button pressed, the
// loading screen up while "Gameplay" builds one piece a frame (the navigation baking on a worker),
// then the city's first frames. Prints every frame of the switch with the loading bar's fill, the
// longest frame and the whole switch time, at 1280x720 on whatever GL the machine has.
//   SDL_VIDEODRIVER=offscreen bench_world_switch [--headless]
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

using Clock = std::chrono::steady_clock;

namespace {
double msSince(Clock::time_point a) {
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}
}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    for (int i = 1; i < argc; ++i) headless = headless || std::strcmp(argv[i], "--headless") == 0;
    eng::log::setConsoleLevel(eng::LogLevel::Warning);
    char tmpl[] = "/tmp/taxi-bench-XXXXXX";
    if (!mkdtemp(tmpl) || !eng::DataFolder::set(tmpl)) return 1;
    std::unique_ptr<eng::Window> win;
    eng::World world;
    auto& rs = world.system<eng::RenderSystem>();
    auto& ui = world.system<eng::UiSystem>();
    if (!headless) {
        eng::WindowSettings ws;
        ws.width = 1280;
        ws.height = 720;
        ws.vsync = false;
        ws.hidden = true;
        win = eng::Window::open(ws);
        if (!win->hasGL()) {
            std::printf("no GL: run with --headless\n");
            return 0;
        }
        rs.setRenderer(eng::createGlesRenderer());
        rs.setWindow(win.get());
        ui.setTextureStore(&rs.textures());
        rs.onBuildOverlay.add([&ui](eng::DrawList2D& dl) { ui.buildDrawList(dl); });
    }
    world.system<eng::Input>();
    eng::AudioSystem::install(world, eng::AudioBackend::Silent);
    ui.setScreenSize({1280, 720});
    taxi::registerGameScenes();

    world.loadScene("Menu");
    for (int f = 0; f < 30; ++f) world.frame(0.02f);
    auto* hud = world.findObjectOfType<taxi::MenuHUD>();
    if (!hud) {
        std::printf("no MenuHUD in the menu\n");
        return 1;
    }

    std::printf("%s, frame time as measured (the game clock steps 20 ms a frame)\n",
                headless ? "headless" : "1280x720 GL");
    std::printf("frame  ms      bar    active scene\n");
    const auto start = Clock::now();
    hud->StartGame();
    double longest = 0;
    int frames = 0, barChanges = 0;
    float lastBar = -1;
    int afterActive = 0;
    while (afterActive < 5 && frames < 2000) {
        const auto a = Clock::now();
        world.frame(0.02f);
        if (!headless) glFinish();
        const double ms = msSince(a);
        longest = std::max(longest, ms);
        ++frames;
        const float bar = taxi::SceneLoadingScreen::barFill(world);
        if (bar != lastBar) ++barChanges;
        lastBar = bar;
        const bool active = world.activeScene().name() == "Gameplay" && !world.sceneBuildPending();
        std::printf("%5d  %6.1f  %5.2f  %s%s\n", frames, ms, bar, world.activeScene().name().c_str(),
                    world.sceneBuildPending() ? " (building)" : "");
        if (active && bar < 0) ++afterActive;
    }
    std::printf("switch: %.0f ms over %d frames, longest frame %.1f ms, loading bar changed %d times\n",
                msSince(start), frames, longest, barChanges);
    return 0;
}

// What the minimap costs a frame: the generated city's streets in its picture, the player and 20
// markers moving round the city, the view turning. Frames are run in alternating blocks with the
// map shown and hidden; the difference of the medians is the map's cost (its behaviour, its share
// of the interface walk and draw list, and with a GL window its drawing), with the rest of the
// interface (one bar) drawn in both halves.
//   bench_hud_minimap [frames] [--gl]      (--gl: SDL_VIDEODRIVER=offscreen, 1280x720)
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/BenchWorld.h"
#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/common/InstallContext.h"
#include "game/common/UiBuild.h"
#include "game/hud/HudReadouts.h"
#include "game/world/city/CityLayout.h"
#include "game/world/city/CityMinimap.h"

using Clock = std::chrono::steady_clock;
using eng::SceneObject;
using eng::Vec3;

namespace {

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A point going round a circle in the city, facing along it.
void circle(SceneObject& o, const Vec3& centre, float radius, float angle) {
    const Vec3 p = centre + Vec3{std::cos(angle) * radius, 0, std::sin(angle) * radius};
    o.setPositionAndRotation(p, eng::Quat::lookRotation({-std::sin(angle), 0, std::cos(angle)}));
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 4000;
    bool gl = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gl") == 0)
            gl = true;
        else
            frames = std::max(200, std::atoi(argv[i]));
    }
    eng::log::setConsoleLevel(eng::LogLevel::Warning);
    std::unique_ptr<eng::Window> win;
    if (gl) {
        win = bench::openHiddenWindow();
        if (!win || !win->hasGL()) {
            std::printf("no GL: measuring without drawing\n");
            gl = false;
        }
    }

    eng::World world;
    bench::installGameSystems(world, gl ? win.get() : nullptr);
    auto& ui = world.system<eng::UiSystem>();

    taxi::InstallContext ctx(world.activeScene());
    SceneObject* canvas = world.createObject("Canvas");
    canvas->addComponent<eng::Canvas>()->referenceResolution = {1920, 1080};
    ctx.hudCanvas = canvas;
    // The rest of the interface stays on in both halves, so the interface pass itself is not counted.
    taxi::UiBuild build(ctx.scene);
    build.element(canvas, "TopBar", {0.5f, 1}, {0, -40}, {900, 60})
        ->object()
        .addComponent<eng::Image>()
        ->color = {0, 0, 0, 0.5f};
    ctx.player = world.createObject("Player");
    ctx.camera = world.createObject("Main Camera");
    ctx.playerCar = world.createObject("PlayerCar");

    const taxi::CityLayout layout = taxi::CityLayout::Generate();
    const taxi::MinimapPicture picture = taxi::cityMinimapPicture(layout);
    const auto b0 = Clock::now();
    taxi::Minimap* map = taxi::addMinimap(ctx, picture);
    const auto b1 = Clock::now();
    if (!map) return 1;

    const Vec3 centre{(layout.bounds.minX + layout.bounds.maxX) * 0.5f, 0,
                      (layout.bounds.minZ + layout.bounds.maxZ) * 0.5f};
    std::vector<SceneObject*> movers;
    for (int i = 0; i < 20; ++i) {
        SceneObject* o = world.createObject("Mover");
        const auto kind = i == 0   ? taxi::Minimap::Kind::Passenger
                          : i == 1 ? taxi::Minimap::Kind::Destination
                          : i < 6  ? taxi::Minimap::Kind::Police
                                   : taxi::Minimap::Kind::Car;
        map->addMarker(o, {1, 0.3f, 0.3f, 1}, kind);
        movers.push_back(o);
    }

    eng::DrawList2D list;
    auto frame = [&](int f) {
        const float t = static_cast<float>(f) * 0.02f;
        circle(*ctx.player, centre, 120.0f, t * 0.05f);
        circle(*ctx.playerCar, centre, 122.0f, t * 0.05f);
        ctx.camera->setPositionAndRotation(ctx.player->position(), ctx.player->rotation());
        for (size_t i = 0; i < movers.size(); ++i)
            circle(*movers[i], centre, 40.0f + 15.0f * static_cast<float>(i),
                   t * 0.1f + static_cast<float>(i));
        world.frame(0.02f);
        if (gl) {
            glFinish();
        } else {
            list.clear();
            ui.buildDrawList(list);
        }
    };

    SceneObject* root = canvas->find("Minimap");
    bench::FrameTimes shown, hidden, behaviour;
    const int block = 100;
    for (int f = 0; f < 50; ++f) frame(f);
    for (int f = 0; f < frames; ++f) {
        const bool on = (f / block) % 2 == 0;
        if (root->activeSelf() != on) root->setActive(on);
        const auto a = Clock::now();
        frame(f);
        const auto b = Clock::now();
        (on ? shown : hidden).add(ms(a, b));
        if (on) {
            const auto c = Clock::now();
            map->onAfterFrame();
            behaviour.add(ms(c, Clock::now()));
        }
    }
    const double with = shown.median(), without = hidden.median();
    std::printf("%s; city %d blocks, %d buildings, %d street pieces; %d markers\n",
                gl ? ("GL " + win->glDescription() + ", 1280x720").c_str() : "headless (no drawing)",
                static_cast<int>(picture.blocks.size()), static_cast<int>(picture.buildings.size()),
                static_cast<int>(picture.roads.size()), map->markerCount());
    std::printf("install (street picture drawn once, 512x512): %.2f ms\n", ms(b0, b1));
    std::printf("frame median with the map %.4f ms, without %.4f ms: the map costs %.4f ms a frame\n", with,
                without, with - without);
    std::printf("the map's own update (markers placed, disc turned): median %.4f ms\n", behaviour.median());
    return 0;
}

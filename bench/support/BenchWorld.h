// What the benchmarks that run the game share: a throw-away data folder, a hidden window without
// vsync, the systems the program installs (GL rendering when the window has it, input, silent
// audio, the interface drawn over the 3D view), and the summary of measured frame times.
//   if (!bench::useTempDataFolder()) return 1;
//   auto win = bench::openHiddenWindow();
//   eng::World world;
//   const bool drawn = bench::installGameSystems(world, win.get());
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Window.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"

namespace bench {

inline constexpr int kWidth = 1280, kHeight = 720;

// A fresh folder under /tmp for the save file and the preferences, so a run never touches a
// player's own.
inline bool useTempDataFolder(const char* prefix = "taxi-bench") {
    std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
    return mkdtemp(tmpl.data()) && eng::DataFolder::set(tmpl);
}

inline std::unique_ptr<eng::Window> openHiddenWindow(int width = kWidth, int height = kHeight) {
    eng::WindowSettings ws;
    ws.width = width;
    ws.height = height;
    ws.vsync = false;
    ws.hidden = true;
    return eng::Window::open(ws);
}

// The program's systems on world; true when the window draws with GL (else rendering is headless).
inline bool installGameSystems(eng::World& world, eng::Window* win) {
    auto& rs = world.system<eng::RenderSystem>();
    const bool gl = win && win->hasGL();
    if (gl) rs.setRenderer(eng::createGlesRenderer());
    if (win) rs.setWindow(win);
    world.system<eng::Input>();
    eng::AudioSystem::install(world, eng::AudioBackend::Silent);
    auto& ui = world.system<eng::UiSystem>();
    ui.setTextureStore(&rs.textures());
    ui.setScreenSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
    rs.onBuildOverlay.add([&ui](eng::DrawList2D& dl) { ui.buildDrawList(dl); });
    return gl;
}

// Frame times in ms, summed up as mean, median, 95th percentile and worst.
struct FrameTimes {
    std::vector<double> ms;

    void add(double v) { ms.push_back(v); }
    double median() const { return at(0.5); }
    double at(double fraction) const {
        if (ms.empty()) return 0.0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, static_cast<size_t>(fraction * static_cast<double>(s.size())))];
    }
    double mean() const {
        double sum = 0;
        for (double v : ms) sum += v;
        return ms.empty() ? 0.0 : sum / static_cast<double>(ms.size());
    }
    double worst() const { return ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()); }
    void print(const char* what) const {
        std::printf("%s, %zu frames: mean %.2f ms/frame, median %.2f, p95 %.2f, max %.2f\n", what, ms.size(),
                    mean(), median(), at(0.95), worst());
    }
};

}  // namespace bench

// The frame loop of the program and its quit path (quit runs as a player's quit, so progress is saved).
#include "app/App.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace taxi {

int runGame(const Options& o) {
    eng::LogLevel level = eng::LogLevel::Info;
    eng::log::parseLevel(o.logLevel, level);
    eng::log::setConsoleLevel(level);

    eng::World world;
    world.random().setSeed(o.seed);

    std::string first = o.scene.empty() ? "Menu" : o.scene;
    if (!eng::World::sceneRegistered(first)) {
        eng::log::error("taxi: unknown scene '" + first + "'");
        return 2;
    }
    world.loadScene(first);

    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    int64_t frames = 0;
    while (!world.quitRequested()) {
        float dt = o.fixedDt;
        if (dt <= 0.0f) {
            auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        world.frame(dt);
        ++frames;
        if (o.frames >= 0 && frames >= o.frames) break;
        if (o.seconds >= 0 && world.clock().time >= o.seconds) break;
    }
    world.appQuit();
    eng::log::info("taxi: quit after " + std::to_string(frames) + " frames");
    return 0;
}

}  // namespace taxi

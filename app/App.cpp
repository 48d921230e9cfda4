// The program: engine services for a window or a headless run, the first scene, the frame loop and
// the quit path (quitting runs as a player's quit, so the quit-time save happens).
#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/LoopbackAudioDevice.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "engine/core/StateHash.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplay.h"
#include "engine/input/SdlInput.h"
#include "engine/nav/NavMesh.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Window.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "game/leaderboard/SimpleLeaderboardAPI.h"
#include "game/progress/GameManager.h"
#include "game/world/GameScenes.h"
#include "game/world/ShowcaseScene.h"
#include "game/world/WorldStateHash.h"

namespace taxi {

namespace {
// "shot.png", 2 -> "shot-2.png".
std::string numberedShot(const std::string& path, int n) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot counts as the start of an extension only after the last slash, so "out.d/shot" with 2
    // becomes "out.d/shot-2" and the folder name is left alone.
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExt ? path.substr(0, dot) : path) + "-" + std::to_string(n) + (hasExt ? path.substr(dot) : "");
}
}  // namespace

// Returns 2 when the leaderboard address, the replay file or the scene name cannot be used, 1 when
// the data folder cannot be used or something due at the end could not be written, and 0
// otherwise. A failure after the loop only sets the code, so the remaining output is still
// attempted.
int runGame(const Options& o) {
    // Taken before any setup, so the first-frame log line counts loading too.
    const auto launched = std::chrono::steady_clock::now();
    eng::LogLevel level = eng::LogLevel::Info;
    eng::log::parseLevel(o.logLevel, level);
    eng::log::setConsoleLevel(level);

    // Must come first: the lock, the preferences and the navmesh cache below all take their place
    // from DataFolder.
    if (!o.dataDir.empty() && !eng::DataFolder::set(o.dataDir)) return 1;
    if (!o.leaderboardUrl.empty()) {
        auto url = Leaderboard::SimpleLeaderboardAPI::NormalizeBaseUrl(o.leaderboardUrl);
        if (!url) {
            eng::log::error("taxi: --leaderboard-url is not a usable http address: " + o.leaderboardUrl);
            return 2;
        }
        Leaderboard::SimpleLeaderboardAPI::commandLineBaseUrl = *url;
    }
    // Two games writing one folder tear each other's saves: the second one stops here, or runs
    // without writing anything when the player asked for that.
    std::unique_ptr<eng::DataFolderLock> folderLock;
    if (o.noSave) {
        eng::DataFolder::setReadOnly(true);
    } else {
        std::string why;
        // The lock is held until runGame returns. Being declared before world, it is also
        // destroyed after it, so the folder stays claimed while the world is torn down.
        folderLock = eng::DataFolderLock::acquire(eng::DataFolder::path(), why);
        if (!folderLock) {
            eng::log::error("taxi: " + why +
                            "; quit it first, or run with --no-save to play without saving.");
            return 1;
        }
    }
    eng::PreferenceStore::instance().open(eng::DataFolder::path());

    eng::World world;
    // Seeded before loadScene, so that draws made while the first scene loads follow from the seed
    // as well.
    world.random().setSeed(o.seed);
    world.repeatableLoads = o.fixedDt > 0.0f;
    // The city's navigation mesh is the same for the same seed: baked once, then loaded.
    auto& nav = world.system<eng::NavMesh>();
    nav.cacheFile = eng::DataFolder::file("navmesh.cache");
    nav.cacheWritable = !eng::DataFolder::readOnly();

    // A headless run that wants a screenshot still renders, into an invisible offscreen window.
    eng::WindowSettings ws;
    ws.fullscreen = o.fullscreen;
    ws.width = o.windowWidth;
    ws.height = o.windowHeight;
    // With --headless alone both flags are set; with --headless --screenshot only hidden is.
    ws.headless = o.headless && o.screenshot.empty();
    ws.hidden = o.headless;
    std::unique_ptr<eng::Window> window = eng::Window::open(ws);

    auto& render = world.system<eng::RenderSystem>();
    if (window->hasGL()) render.setRenderer(eng::createGlesRenderer());
    render.setWindow(window.get());

    auto& input = world.system<eng::Input>();
    // The bot plays through the scripted input, in a window too; a recording replaces the player.
    if (!o.replayInput.empty()) {
        // A recording that does not load ends the run instead of falling back to live input.
        std::unique_ptr<eng::InputReplay> replay = eng::InputReplay::load(o.replayInput);
        if (!replay) return 2;
        input.setBackend(std::move(replay));
    } else if (!window->headless() && !o.headless && !o.autopilot) {
        // o.headless is tested as well because a headless screenshot run opens its window with
        // ws.headless false. Without a replay or live input, the backend that Input already has
        // stays in place.
        input.setBackend(std::make_unique<eng::SdlInput>());
    }
    eng::InputRecorder recorder;
    if (!o.recordInput.empty()) input.setRecorder(&recorder);

    eng::AudioDeviceOptions audioOptions;
    audioOptions.loopbackChannels = 2;
    // Recording wins over --headless: the two together still mix the sound in memory instead of
    // using the silent backend.
    eng::AudioSystem& audio = eng::AudioSystem::install(
        world,
        !o.recordAudio.empty() ? eng::AudioBackend::Loopback
                               : (o.headless ? eng::AudioBackend::Silent : eng::AudioBackend::OpenAL),
        audioOptions);
    // Capture starts before the first scene is loaded, so its first sounds are in the recording. A
    // missing loopback device is passed over here and reported when the file is due.
    if (auto* loop = audio.loopback()) loop->setCapture(true);

    auto& ui = world.system<eng::UiSystem>();
    ui.setTextureStore(&render.textures());
    // Sets the size once by hand; the resize callback below covers later changes.
    ui.setScreenSize(
        {static_cast<float>(window->drawableWidth()), static_cast<float>(window->drawableHeight())});
    window->onResized.add([&ui](int w, int h) {
        ui.setScreenSize({static_cast<float>(w), static_cast<float>(h)});
    });
    render.onBuildOverlay.add([&ui](eng::DrawList2D& dl) { ui.buildDrawList(dl); });

    // The loop tests for the request only at its top, so a quit that arrives in pollEvents still
    // lets that frame run to its end.
    window->onQuitRequested.add([&world] { world.requestQuit(); });
    window->onPauseChanged.add([&world](bool paused) {
        world.appPause(paused);
        // A phone may kill a backgrounded app without warning: keep the preferences on disk.
        if (paused) eng::PreferenceStore::instance().flush();
    });
    input.mouseEmulatesTouch = !o.headless;

    // Without --seed the city keeps its own seed, although the world's random numbers start from
    // the default 1. Seed, scene options and registration all have to precede loadScene, which
    // looks up the scene by name.
    if (o.seedGiven) setCitySeed(o.seed);
    setSceneOptions({o.camera, o.debug, o.autopilot, o.autopilotMode});
    registerGameScenes();
    registerShowcaseScene();
    std::string first = o.scene.empty() ? "Menu" : o.scene;
    if (!world.loadScene(first)) {
        std::string names;
        for (const std::string& n : eng::World::registeredScenes()) names += (names.empty() ? "" : ", ") + n;
        eng::log::error("taxi: no scene '" + first + "'; scenes: " + names);
        return 2;
    }

    using clock = std::chrono::steady_clock;
    // Read after loading, so the first measured frame time does not include it.
    auto last = clock::now();
    int64_t frames = 0;
    // A window without vsync (offscreen, some drivers) would render as fast as the machine goes.
    const bool capped = window->hasGL() && !o.uncapped && o.fixedDt <= 0.0f;
    constexpr auto kFrameBudget = std::chrono::microseconds(1000000 / 60);
    auto frameStart = clock::now();
    int shotsTaken = 0;
    // Tells whether the next evenly spaced picture is due. With 4 pictures over 100 frames the
    // marks are 25, 50 and 75; the fourth is left to the code after the loop. A frame limit takes
    // precedence over a time limit, and parseOptions makes sure one of them is set when several
    // pictures are asked for.
    auto shotDue = [&]() {
        if (o.screenshot.empty() || o.screenshots <= 1 || shotsTaken + 1 >= o.screenshots) return false;
        const double at = static_cast<double>(shotsTaken + 1) / o.screenshots;
        return o.frames >= 0 ? static_cast<double>(frames) >= at * static_cast<double>(o.frames)
                             : world.clock().time >= at * o.seconds;
    };
    while (!world.quitRequested()) {
        // Checked before the frame runs, so --frames 0 leaves with the scene loaded and no frame
        // done.
        if (o.frames >= 0 && frames >= o.frames) break;
        if (o.seconds >= 0 && world.clock().time >= o.seconds) break;
        if (capped) {
            // The next deadline counts from the moment this wait ended, not from the old deadline,
            // so a slow frame is not followed by a burst of short ones.
            std::this_thread::sleep_until(frameStart + kFrameBudget);
            frameStart = clock::now();
        }
        window->pollEvents();
        // A fixed step never reads the wall clock, which keeps timing noise out of repeatable
        // runs.
        float dt = o.fixedDt;
        if (dt <= 0.0f) {
            auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        world.frame(dt);
        if (++frames == 1)
            eng::log::info(
                "taxi: first frame of '" + world.activeScene().name() + "' " +
                std::to_string(
                    std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - launched).count()) +
                " ms after launch");
        // The counter goes up even if the save fails, so a failed picture is not tried again on
        // the next frame.
        if (shotDue() && render.saveScreenshot(numberedShot(o.screenshot, ++shotsTaken)))
            eng::log::info("taxi: screenshot " + numberedShot(o.screenshot, shotsTaken));
    }
    // Runs however the loop ended, and before the hash, which therefore describes the world after
    // its quit handling.
    world.appQuit();
    if (o.printHash) {
        std::printf("state-hash %s\n", eng::StateHash::toHex(worldStateHash(world)).c_str());
        std::fflush(stdout);
    }
    // What was sent at quit (the leaderboard score) gets a moment to leave before the program ends.
    if (auto* http = world.findSystem<eng::HttpClient>()) {
        const auto until = clock::now() + std::chrono::milliseconds(1500);
        while (http->activeTransfers() > 0 && clock::now() < until) http->waitForActivity(50);
    }
    int code = 0;
    if (GameManager* gm = GameManager::Instance.get(); gm && gm->quitSaveFailed) {
        eng::log::error("taxi: the progress could not be saved at quit.");
        code = 1;
    }
    if (!o.screenshot.empty()) {
        // The last picture takes the highest number whatever was taken before: with --screenshots
        // 4, a quit soon after "-1" still writes "-4".
        const std::string last = o.screenshots > 1 ? numberedShot(o.screenshot, o.screenshots) : o.screenshot;
        if (!render.saveScreenshot(last)) code = 1;
    }
    if (!o.recordInput.empty()) {
        // The recorder is a local that is destroyed before world, so the input system lets go of
        // it here.
        input.setRecorder(nullptr);
        if (!recorder.save(o.recordInput)) code = 1;
    }
    if (!o.recordAudio.empty()) {
        auto* loop = audio.loopback();
        if (!loop ||
            !eng::wav::writeFloats(o.recordAudio, loop->captured(), loop->channels(), loop->sampleRate())) {
            eng::log::error("taxi: the sound could not be recorded to " + o.recordAudio);
            code = 1;
        }
    }
    // Catches preferences changed during the quit path, while the folder lock is still held.
    eng::PreferenceStore::instance().flush();
    eng::log::info("taxi: quit after " + std::to_string(frames) + " frames");
    return code;
}

}  // namespace taxi

// A headless world carrying the systems the program installs (renderer without a window, scripted
// input, silent audio, the interface on a 1280x720 screen), with a save folder of its own and a
// fixed local clock, stepped at a fixed frame time.
//   testutil::HeadlessWorld g(7);
//   g->loadScene("Gameplay");
//   g.frames(300);
//   g.input().tapKey(eng::Key::F);
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/LocalDate.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/FrameStepping.h"
#include "tests/support/TempFolder.h"

namespace testutil {

class HeadlessWorld {
public:
    explicit HeadlessWorld(uint64_t seed = 1, float frameTime = kFrameTime) : dt_(frameTime) {
        eng::DataFolder::set(folder_.path());
        eng::PreferenceStore::instance().open(folder_.path());
        world_ = std::make_unique<eng::World>();
        world_->random().setSeed(seed);
        world_->repeatableLoads = true;
        world_->system<eng::RenderSystem>();
        world_->system<eng::Input>();
        eng::AudioSystem::install(*world_, eng::AudioBackend::Silent);
        world_->system<eng::UiSystem>().setScreenSize({1280, 720});
    }
    ~HeadlessWorld() {
        world_.reset();
        eng::PreferenceStore::instance().close();
        eng::DataFolder::reset();
    }
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    // A player who chose a car in the garage: the city puts it by the garage on the first frame.
    void chooseCar(const std::string& name = "Pride") {
        eng::PreferenceStore::instance().setString("SelectedCarName", name);
    }

    eng::World& world() { return *world_; }
    eng::World* operator->() { return world_.get(); }
    eng::ScriptedInput& input() { return *world_->system<eng::Input>().scripted(); }
    const TempFolder& folder() const { return folder_; }
    float frameTime() const { return dt_; }

    void frames(int n) { runFrames(*world_, n, dt_); }
    void seconds(float s) { runSeconds(*world_, s, dt_); }
    // Frames until pred() holds after one, at most maxSeconds; the game time it took, or -1.
    template <class P>
    float until(float maxSeconds, P&& pred) {
        return runUntil(*world_, maxSeconds, pred, dt_);
    }

private:
    TempFolder folder_;
    eng::ScopedLocalClock clock_{eng::LocalDateTime::make(2025, 3, 21, 9, 0, 0)};
    float dt_;
    std::unique_ptr<eng::World> world_;
};

}  // namespace testutil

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

#include "engine/audio/AudioSystem.h"
#include "engine/core/LocalDate.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TempFolder.h"

namespace testutil {

// The frame time of scene tests.
inline constexpr float kFrameTime = 0.02f;

class HeadlessWorld {
public:
    explicit HeadlessWorld(uint64_t seed = 1, float frameTime = kFrameTime) : dt_(frameTime) {
        eng::DataFolder::set(folder_.path());
        world_ = std::make_unique<eng::World>();
        world_->random().setSeed(seed);
        world_->system<eng::RenderSystem>();
        world_->system<eng::Input>();
        eng::AudioSystem::install(*world_, eng::AudioBackend::Silent);
        world_->system<eng::UiSystem>().setScreenSize({1280, 720});
    }
    ~HeadlessWorld() {
        world_.reset();
        eng::DataFolder::reset();
    }
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    eng::World& world() { return *world_; }
    eng::World* operator->() { return world_.get(); }
    eng::ScriptedInput& input() { return *world_->system<eng::Input>().scripted(); }
    const TempFolder& folder() const { return folder_; }
    float frameTime() const { return dt_; }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world_->frame(dt_);
    }
    // Frames until this much game time has passed (at least one while seconds > 0).
    void seconds(float s) {
        const int n = static_cast<int>(s / dt_ + 0.5f);
        frames(n > 0 || s <= 0.0f ? n : 1);
    }
    // Frames until done() holds, at most maxFrames; whether it held.
    template <class F>
    bool framesUntil(F&& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            world_->frame(dt_);
        }
        return done();
    }

private:
    TempFolder folder_;
    eng::ScopedLocalClock clock_{eng::LocalDateTime::make(2025, 3, 21, 9, 0, 0)};
    float dt_;
    std::unique_ptr<eng::World> world_;
};

}  // namespace testutil

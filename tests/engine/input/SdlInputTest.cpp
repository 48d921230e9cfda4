// The SDL backend on SDL's offscreen video driver: event translation and the finger/mouse filter.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/SdlInput.h"

namespace eng {
namespace {

// Checks the SDL backend by pushing hand-made events into SDL's real queue and reading what Input
// reports after update(). Each test gets a hidden 200 x 100 window, whose size decides the
// expected pixel positions, and is skipped where SDL video or the window is not available. The
// backend must be removed before the window and the video subsystem go away.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        window = SDL_CreateWindow("input test", 0, 0, 200, 100, SDL_WINDOW_HIDDEN);
        if (!window) GTEST_SKIP() << "no window: " << SDL_GetError();
        in.setBackend(std::make_unique<SdlInput>());
        SDL_PumpEvents();
        // Creating the window queues events of its own; they are dropped so that a test sees just
        // what it pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        in.setBackend(nullptr);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // SDL gives finger positions as fractions of the window, 0 to 1 from the top left.
    SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = SDL_GetWindowID(window);
        return e;
    }
    SDL_Window* window = nullptr;
    Input in;
};

TEST_F(SdlInputTest, FingerCountsOnceAndMapsToBottomLeftPixels) {
    push(finger(SDL_FINGERDOWN, 42, 0.75f, 0.25f));
    // The mouse event SDL synthesises for the same finger must not press the mouse.
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.windowID = SDL_GetWindowID(window);
    push(m);
    // With emulation on, a synthesised click that got through would add a second touch, which the
    // count of 1 rules out.
    in.mouseEmulatesTouch = true;
    in.update(0.016f);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Began);
    // 0.75 * 200 = 150 across; y is flipped, (1 - 0.25) * 100 = 75.
    EXPECT_FLOAT_EQ(in.touch(0)->position.x, 150.0f);
    EXPECT_FLOAT_EQ(in.touch(0)->position.y, 75.0f);
    EXPECT_FALSE(in.mouseButton(MouseButton::Left));
    push(finger(SDL_FINGERUP, 42, 0.75f, 0.25f));
    in.update(0.016f);
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Ended);
}

TEST_F(SdlInputTest, KeysByPositionMouseInPixelsAndWindowEventsLeftAlone) {
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    // Only the scancode is filled in, so the key has to be found by its place on the keyboard, not
    // by its letter.
    k.key.keysym.scancode = SDL_SCANCODE_W;
    push(k);
    SDL_Event mv{};
    mv.type = SDL_MOUSEMOTION;
    mv.motion.which = 0;
    mv.motion.x = 20;
    mv.motion.y = 10;
    mv.motion.windowID = SDL_GetWindowID(window);
    push(mv);
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    in.update(0.016f);
    EXPECT_TRUE(in.keyDown(Key::W));
    EXPECT_EQ(in.axisRaw("Vertical"), 1.0f);
    // Mouse positions are flipped as well: 100 - 10 = 90.
    EXPECT_EQ(in.mousePosition(), Vec2(20, 90));
    // The quit request stays in SDL's queue for the window to see.
    SDL_Event left;
    EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1);
}

TEST(SdlScancodes, CoverTheBoundKeys) {
    EXPECT_EQ(SdlInput::keyFromScancode(SDL_SCANCODE_F), Key::F);
    EXPECT_EQ(SdlInput::keyFromScancode(SDL_SCANCODE_0), Key::Num0);
    EXPECT_EQ(SdlInput::keyFromScancode(SDL_SCANCODE_9), Key::Num9);
    EXPECT_EQ(SdlInput::keyFromScancode(SDL_SCANCODE_LSHIFT), Key::LeftShift);
    EXPECT_EQ(SdlInput::keyFromScancode(SDL_SCANCODE_ESCAPE), Key::Escape);
    EXPECT_EQ(SdlInput::keyFromScancode(SDL_SCANCODE_F12), Key::F12);
    // A scancode with no matching key gives None.
    EXPECT_EQ(SdlInput::keyFromScancode(SDL_SCANCODE_APPLICATION), Key::None);
}

}  // namespace
}  // namespace eng

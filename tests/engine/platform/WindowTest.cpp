// The window on SDL's offscreen driver: GL ES 3 context, sizes, application events, headless fallback.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"

namespace eng {
namespace {

// Opens 320 x 200 windows and checks both outcomes of Window::open: a headless one, when asked for
// or when SDL finds no usable video driver, and one with a GL context. The event tests put
// hand-made SDL events in the queue, call pollEvents, and only then read the window's flags or
// what its callbacks recorded. The driver comes from the SDL_VIDEODRIVER environment variable,
// which all tests of the process share.
WindowSettings hiddenSettings() {
    WindowSettings s;
    s.width = 320;
    s.height = 200;
    s.hidden = true;
    s.vsync = false;
    return s;
}

TEST(Window, HeadlessWhenAskedKeepsTheSize) {
    WindowSettings s = hiddenSettings();
    s.headless = true;
    auto w = Window::open(s);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->headless());
    EXPECT_FALSE(w->hasGL());
    EXPECT_EQ(w->drawableWidth(), 320);
    EXPECT_EQ(Screen::height(), 200);
    w->pollEvents();
    w->present();
    EXPECT_FALSE(w->quitRequested());
}

TEST(Window, NoVideoDriverGivesOneLineAndAHeadlessWindow) {
    const char* old = std::getenv("SDL_VIDEODRIVER");
    // A copy is needed, as the setenv below may overwrite the storage that getenv pointed to.
    std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    LogCapture cap;
    auto w = Window::open(hiddenSettings());
    // The environment is put back before the first ASSERT, which would leave the test early and
    // pass the bad driver name on to later tests.
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->headless());
    EXPECT_EQ(w->drawableWidth(), 320);
    ASSERT_EQ(cap.entries().size(), 1u);
    EXPECT_TRUE(cap.containsPrefix("Window: cannot open a window ("));
}

class OffscreenWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument, 0, keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        win = Window::open(hiddenSettings());
        // A skip in SetUp keeps the test body from running, so the bodies can count on a window
        // that is not headless.
        if (win->headless()) GTEST_SKIP() << "no offscreen GL on this machine";
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void appEvent(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        push(e);
    }
    void windowEvent(Uint8 what, int a = 0, int b = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.data1 = a;
        e.window.data2 = b;
        push(e);
    }
    std::unique_ptr<Window> win;
};

TEST_F(OffscreenWindow, HasAGlesContextOfTheRequestedSize) {
    EXPECT_TRUE(win->hasGL());
    EXPECT_NE(win->glDescription().find("OpenGL ES"), std::string::npos) << win->glDescription();
    EXPECT_EQ(win->drawableWidth(), 320);
    EXPECT_EQ(win->drawableHeight(), 200);
    EXPECT_EQ(Screen::width(), 320);
}

TEST_F(OffscreenWindow, BackgroundAndFocusPauseOnceAndResume) {
    std::vector<bool> seen;
    win->onPauseChanged.add([&](bool p) { seen.push_back(p); });
    appEvent(SDL_APP_WILLENTERBACKGROUND);
    appEvent(SDL_APP_DIDENTERBACKGROUND);
    win->pollEvents();
    EXPECT_TRUE(win->paused());
    appEvent(SDL_APP_WILLENTERFOREGROUND);
    appEvent(SDL_APP_DIDENTERFOREGROUND);
    win->pollEvents();
    EXPECT_FALSE(win->paused());
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    win->pollEvents();
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    win->pollEvents();
    // Six events give four changes: the background pair one pause, the foreground pair one resume,
    // then focus lost and gained one each.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
    win->pauseOnFocusLoss = false;
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    win->pollEvents();
    EXPECT_FALSE(win->paused());
}

TEST_F(OffscreenWindow, QuitIsReportedOnceAndInputEventsStayQueued) {
    int quits = 0;
    win->onQuitRequested.add([&] { ++quits; });
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.scancode = SDL_SCANCODE_F;
    push(k);
    appEvent(SDL_QUIT);
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    win->pollEvents();
    EXPECT_TRUE(win->quitRequested());
    // SDL_QUIT and the window's close event both ask to quit, but the handler runs once.
    EXPECT_EQ(quits, 1);
    SDL_Event left;
    // SDL_GETEVENT also removes the key event, so it does not stay queued for a later test.
    EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);
}

}  // namespace
}  // namespace eng

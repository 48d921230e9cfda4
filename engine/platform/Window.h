// The game window with its OpenGL ES 3 context (SDL2), or a headless stand-in of the same size when
// no window can be opened. Application events (quit, going to the background, focus) come out as
// Events; the program forwards them to World::appPause / World::requestQuit.
//   auto win = Window::open({.title = "taxi"});
//   win->onPauseChanged.add([&](bool p) { world.appPause(p); });
//   while (...) { win->pollEvents(); world.frame(dt); win->present(); }
// Limits: one window per process; input events are left in SDL's queue for the input backend.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace eng {

struct WindowSettings {
    std::string title = "taxi";
    int width = 1280;  // windowed size in screen points; also the headless size
    int height = 720;
    bool fullscreen = false;  // fullscreen at the desktop's size
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;    // no visible window (tests, offscreen runs)
    bool headless = false;  // do not even try to open a window
    int msaaSamples = 0;    // 0: no multisampling (software GL is much faster without)
};

class Window {
public:
    // Never fails: when no window or GL context can be had, logs one line and returns a headless
    // window (headless() true, no GL) of the requested size.
    static std::unique_ptr<Window> open(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool headless() const;
    // A GL ES 3 context is current on this thread.
    bool hasGL() const;
    // What the GL context runs on ("Mesa llvmpipe ... / OpenGL ES 3.2 ..."), empty when headless.
    const std::string& glDescription() const;

    // Size of the picture in pixels (may differ from the window's size in points on dense screens).
    int drawableWidth() const;
    int drawableHeight() const;
    int width() const;
    int height() const;

    // Handles quit, background/foreground, focus and size events (input events stay in the queue).
    void pollEvents();
    // Shows the frame (swaps buffers); nothing when headless.
    void present();

    void setTitle(const std::string& title);
    void setFullscreen(bool on);
    bool fullscreen() const;
    // Returns false when the driver refuses.
    bool setVsync(bool on);
    // Pause when the window loses the focus or is minimised (always on going to the background).
    bool pauseOnFocusLoss = true;

    bool quitRequested() const;
    bool paused() const;

    Event<> onQuitRequested;
    Event<bool> onPauseChanged;  // true: paused (background, minimised, focus lost)
    Event<int, int> onResized;   // new drawable size in pixels

    // Internal state (SDL window, context); defined in Window.cpp.
    struct State;

private:
    explicit Window(std::unique_ptr<State> s);
    void updatePause();
    void refreshSize();
    std::unique_ptr<State> s_;
};

}  // namespace eng

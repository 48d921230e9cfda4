// SDL2 window with a GL ES 3 context; falls back to a headless window with one log line.
#include "engine/platform/Window.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"

namespace eng {

// Everything the window knows, shared by the methods below. pollEvents turns SDL events into these
// flags and sizes, updatePause and refreshSize derive paused and the drawable size from them, and
// the Events fire only when a derived value changes. A headless window uses the same struct with
// window and gl null and videoInit false, which is what the methods test before touching SDL.
struct Window::State {
    WindowSettings settings;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    // True once this state holds a reference on SDL's video subsystem, which must then be given
    // back exactly once.
    bool videoInit = false;
    std::string glText;
    // w and h are in screen points, dw and dh in pixels. On a dense screen 1280x720 points may be
    // 2560x1440 pixels.
    int w = 0, h = 0, dw = 0, dh = 0;
    bool quit = false;
    // background, focusLost and minimised are separate causes of a pause. They are kept apart so
    // that the end of one does not resume the program while another still holds.
    bool background = false;
    bool focusLost = false;
    bool minimised = false;
    bool paused = false;
    bool fullscreen = false;
    bool warnedQueue = false;
};

namespace {

// Fills only the settings and sizes, with no SDL call. Points and pixels are equal here, and a
// width or height of zero or less falls back to 1280 or 720.
std::unique_ptr<Window::State> headlessState(const WindowSettings& s) {
    auto st = std::make_unique<Window::State>();
    st->settings = s;
    st->w = st->dw = s.width > 0 ? s.width : 1280;
    st->h = st->dh = s.height > 0 ? s.height : 720;
    return st;
}

// glGetString through SDL, so this module does not link GL itself.
std::string glString(unsigned name) {
    using Fn = const unsigned char* (*)(unsigned);
    auto fn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress("glGetString"));
    if (!fn) return {};
    const unsigned char* p = fn(name);
    return p ? reinterpret_cast<const char*>(p) : "";
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowSettings& settings) {
    if (settings.headless) {
        auto w = std::unique_ptr<Window>(new Window(headlessState(settings)));
        // No size event will ever come for a headless window, so Screen is set once here.
        Screen::setSize(w->drawableWidth(), w->drawableHeight());
        return w;
    }
    auto st = std::make_unique<State>();
    st->settings = settings;
    // Undoes whatever was set up so far, in reverse order, and hands back a headless window
    // instead. The reason comes in as a std::string, so SDL's error text is already copied before
    // the cleanup calls can overwrite it. Usable only until st is moved into the Window.
    auto fail = [&](const std::string& why) {
        log::warning("Window: cannot open a window (" + why + "); running headless");
        if (st->gl) SDL_GL_DeleteContext(st->gl);
        if (st->window) SDL_DestroyWindow(st->window);
        if (st->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        auto w = std::unique_ptr<Window>(new Window(headlessState(settings)));
        Screen::setSize(w->drawableWidth(), w->drawableHeight());
        return w;
    };
    // Phones send background/foreground events; keep the default of not minimising on focus loss
    // in fullscreen so alt-tab does not lose the picture.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
    st->videoInit = true;

    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (settings.msaaSamples > 1) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, settings.msaaSamples);
    }

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
    int w = settings.width > 0 ? settings.width : 1280;
    int h = settings.height > 0 ? settings.height : 720;
    st->window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!st->window && settings.msaaSamples > 1) {
        // Multisampling is a nicety; try again without it.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        // Both attributes go back to 0, since SDL keeps them for the next window creation.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        st->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      w, h, flags);
    }
    if (!st->window) return fail(SDL_GetError());
    st->gl = SDL_GL_CreateContext(st->window);
    if (!st->gl) return fail(std::string("no OpenGL ES 3 context: ") + SDL_GetError());
    if (SDL_GL_MakeCurrent(st->window, st->gl) != 0) return fail(SDL_GetError());
    st->fullscreen = settings.fullscreen;
    // Needs the context made current above, as glGetString has no answer without one.
    st->glText = glString(0x1F01 /* GL_RENDERER */) + " / " + glString(0x1F02 /* GL_VERSION */);

    // st is empty after this move, so the rest goes through win.
    auto win = std::unique_ptr<Window>(new Window(std::move(st)));
    // The result is ignored on purpose of going on: a driver that refuses vsync still leaves a
    // usable window.
    win->setVsync(settings.vsync);
    // The stored sizes are still 0, so this first call fills them and Screen. Its onResized
    // reaches nobody, as the caller does not have the window yet.
    win->refreshSize();
    float ddpi = 0;
    // If the display's DPI is unknown, Screen keeps the value it had.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(win->s_->window), &ddpi, nullptr, nullptr) == 0)
        Screen::setDpi(ddpi);
    log::info("Window: " + std::to_string(win->drawableWidth()) + "x" +
              std::to_string(win->drawableHeight()) + " on " + win->s_->glText);
    return win;
}

Window::Window(std::unique_ptr<State> s) : s_(std::move(s)) {}

// The context goes before its window, and both before the video subsystem they depend on. A
// headless window has none of the three.
Window::~Window() {
    if (s_->gl) SDL_GL_DeleteContext(s_->gl);
    if (s_->window) SDL_DestroyWindow(s_->window);
    if (s_->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::headless() const { return s_->window == nullptr; }
bool Window::hasGL() const { return s_->gl != nullptr; }
const std::string& Window::glDescription() const { return s_->glText; }
int Window::drawableWidth() const { return s_->dw; }
int Window::drawableHeight() const { return s_->dh; }
int Window::width() const { return s_->w; }
int Window::height() const { return s_->h; }
bool Window::quitRequested() const { return s_->quit; }
bool Window::paused() const { return s_->paused; }
bool Window::fullscreen() const { return s_->fullscreen; }

// Reads both sizes from SDL and stores them before onResized fires, so handlers already see the
// new values here and in Screen. Only a change in pixels fires it, so a repeated size event for
// the same size stays silent.
void Window::refreshSize() {
    if (!s_->window) return;
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(s_->window, &w, &h);
    SDL_GL_GetDrawableSize(s_->window, &dw, &dh);
    // Without a usable drawable size, one pixel per point is assumed.
    if (dw <= 0 || dh <= 0) {
        dw = w;
        dh = h;
    }
    bool changed = dw != s_->dw || dh != s_->dh;
    s_->w = w;
    s_->h = h;
    s_->dw = dw;
    s_->dh = dh;
    Screen::setSize(dw, dh);
    if (changed) onResized.invoke(dw, dh);
}

// Combines the causes into one state and reports only its changes. Minimising and then losing the
// focus gives one onPauseChanged(true), and false comes only when no cause is left.
// pauseOnFocusLoss affects the focus alone; a minimised window pauses either way.
void Window::updatePause() {
    bool p = s_->background || s_->minimised || (pauseOnFocusLoss && s_->focusLost);
    if (p == s_->paused) return;
    s_->paused = p;
    onPauseChanged.invoke(p);
}

void Window::pollEvents() {
    if (!s_->videoInit) return;
    // SDL_PeepEvents does not collect new events from the system itself, so the queue must be
    // pumped first.
    SDL_PumpEvents();
    SDL_Event ev[32];
    // Everything but input: quit, application, display and window events, then the rest after input
    // (clipboard, drops, audio devices, render resets, user events).
    const Uint32 ranges[2][2] = {{SDL_FIRSTEVENT + 1, SDL_KEYDOWN - 1},
                                 {SDL_CLIPBOARDUPDATE, SDL_LASTEVENT - 1}};
    for (const auto& r : ranges) {
        // Takes batches of 32 until the range is empty. With 70 events waiting the calls return
        // 32, 32, 6 and then 0; an error gives a negative count and also ends the loop.
        for (;;) {
            int n = SDL_PeepEvents(ev, 32, SDL_GETEVENT, r[0], r[1]);
            if (n <= 0) break;
            for (int i = 0; i < n; ++i) {
                const SDL_Event& e = ev[i];
                switch (e.type) {
                    case SDL_QUIT:
                    case SDL_APP_TERMINATING:
                        // Closing the last window can bring both a close event and SDL_QUIT. The
                        // flag is never reset, so onQuitRequested fires once at most.
                        if (!s_->quit) {
                            s_->quit = true;
                            onQuitRequested.invoke();
                        }
                        break;
                    // The will and did events both set the flag, and updatePause ignores the
                    // second.
                    case SDL_APP_WILLENTERBACKGROUND:
                    case SDL_APP_DIDENTERBACKGROUND:
                        s_->background = true;
                        updatePause();
                        break;
                    case SDL_APP_WILLENTERFOREGROUND:
                    case SDL_APP_DIDENTERFOREGROUND:
                        s_->background = false;
                        updatePause();
                        break;
                    case SDL_WINDOWEVENT:
                        switch (e.window.event) {
                            case SDL_WINDOWEVENT_FOCUS_LOST:
                                s_->focusLost = true;
                                break;
                            case SDL_WINDOWEVENT_FOCUS_GAINED:
                                s_->focusLost = false;
                                break;
                            case SDL_WINDOWEVENT_MINIMIZED:
                                s_->minimised = true;
                                break;
                            case SDL_WINDOWEVENT_RESTORED:
                            // A minimised window can come back straight to maximised, so this also
                            // ends the minimised state.
                            case SDL_WINDOWEVENT_MAXIMIZED:
                                s_->minimised = false;
                                break;
                            case SDL_WINDOWEVENT_SIZE_CHANGED:
                            case SDL_WINDOWEVENT_RESIZED:
                                refreshSize();
                                break;
                            case SDL_WINDOWEVENT_CLOSE:
                                if (!s_->quit) {
                                    s_->quit = true;
                                    onQuitRequested.invoke();
                                }
                                break;
                            default:
                                break;
                        }
                        // Runs after every window event, which is cheap when nothing changed and
                        // also picks up a changed pauseOnFocusLoss.
                        updatePause();
                        break;
                    default:
                        break;
                }
            }
        }
    }
    // With no input backend reading SDL (scripted input on a real window) input events would fill
    // the queue until SDL drops new events, quit included: throw the backlog away.
    int pendingInput = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_CLIPBOARDUPDATE - 1);
    // Up to 4096 waiting events are left for a slow reader. One more and the whole input backlog
    // goes, not just the excess; the log line appears only the first time.
    if (pendingInput > 4096) {
        if (!s_->warnedQueue) {
            log::info("Window: input events are not being read; dropping them");
            s_->warnedQueue = true;
        }
        SDL_FlushEvents(SDL_KEYDOWN, SDL_CLIPBOARDUPDATE - 1);
    }
}

void Window::present() {
    if (s_->window && s_->gl) SDL_GL_SwapWindow(s_->window);
}

void Window::setTitle(const std::string& title) {
    s_->settings.title = title;
    if (s_->window) SDL_SetWindowTitle(s_->window, title.c_str());
}

// A failure leaves the fullscreen flag as it was. On success the sizes are read at once, so
// callers need not wait for the size event. Headless windows ignore the call.
void Window::setFullscreen(bool on) {
    if (!s_->window) return;
    if (SDL_SetWindowFullscreen(s_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::warning(std::string("Window: cannot change fullscreen: ") + SDL_GetError());
        return;
    }
    s_->fullscreen = on;
    refreshSize();
}

// Applies to the current GL context, so it returns false when headless.
bool Window::setVsync(bool on) {
    if (!s_->gl) return false;
    return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
}

}  // namespace eng

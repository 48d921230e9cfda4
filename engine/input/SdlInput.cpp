// SDL2 input backend: turns SDL's input events into Input feeds, in pixels with the origin bottom left.
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace eng {

// Feeds one Input object from SDL's event queue: each pump drains the input events waiting there,
// translates their codes and coordinates through the free functions below and passes the results
// on. State holds what must last between pumps: whether SDL events started, whether the pointer is
// captured, and the one open controller with its id. If event start-up failed, ok stays false and
// pump and both setters return at once. setPointerCaptured does not feed anything itself; it
// leaves a request that the next pump carries out before it reads events.
struct SdlInput::State {
    bool ok = false;
    bool captured = false;
    bool centrePointer = false;  // captured since the last pump: put the pointer mid-window
    // Owned while not null: opened on a device-added event, closed on removal or in the
    // destructor.
    SDL_GameController* pad = nullptr;
    // Instance id of the open pad; -1 is never a real id, so with no pad open controller events
    // match nothing.
    SDL_JoystickID padId = -1;
};

namespace {

// Pixel mapping of one window: SDL reports mouse positions in window points, y down.
struct Mapping {
    float sx = 1, sy = 1;  // drawable pixels per point
    float drawableW = 0, drawableH = 0;
};

// Tries the event's own window, then the one under the mouse, the one with keyboard focus, and
// last id 1, which SDL gives the first window created. An id of 0 means no particular window and
// skips the first lookup. With no window at all the result is scale 1 and size 0.
Mapping mappingFor(Uint32 windowId) {
    Mapping m;
    SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    if (!w) w = SDL_GetMouseFocus();
    if (!w) w = SDL_GetKeyboardFocus();
    if (!w) w = SDL_GetWindowFromID(1);
    if (!w) return m;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    // Without a usable drawable size, points count as pixels and the scale comes out as 1.
    if (dw <= 0 || dh <= 0) {
        dw = ww;
        dh = wh;
    }
    // A window size of zero would divide by zero, so the scale then keeps its default of 1.
    if (ww > 0 && wh > 0) {
        m.sx = static_cast<float>(dw) / static_cast<float>(ww);
        m.sy = static_cast<float>(dh) / static_cast<float>(wh);
    }
    m.drawableW = static_cast<float>(dw);
    m.drawableH = static_cast<float>(dh);
    return m;
}

// Scales points to pixels, then turns y over against the drawable height. For an 800x600 window
// with a 1600x1200 drawable, (100, 50) becomes (200, 1200 - 100) = (200, 1100).
Vec2 mousePixels(Uint32 windowId, int x, int y) {
    Mapping m = mappingFor(windowId);
    return {static_cast<float>(x) * m.sx, m.drawableH - static_cast<float>(y) * m.sy};
}

// SDL gives finger positions as fractions of the window with y down, so they need the drawable
// size but no point scale. In a 1600x1200 drawable, (0.5, 0.25) becomes (800, 900).
Vec2 fingerPixels(Uint32 windowId, float nx, float ny) {
    Mapping m = mappingFor(windowId);
    return {nx * m.drawableW, (1.0f - ny) * m.drawableH};
}

// Returns false for side buttons and other unlisted ones and leaves out unset, so callers must
// test the result before reading it.
bool buttonFromSdl(Uint8 b, MouseButton& out) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            out = MouseButton::Left;
            return true;
        case SDL_BUTTON_RIGHT:
            out = MouseButton::Right;
            return true;
        case SDL_BUTTON_MIDDLE:
            out = MouseButton::Middle;
            return true;
        default:
            return false;
    }
}

// Names face buttons by place instead of letter: SDL's A is the bottom one, hence South. On false,
// out is left untouched.
bool padButtonFromSdl(Uint8 b, GamepadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            out = GamepadButton::South;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = GamepadButton::East;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = GamepadButton::West;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = GamepadButton::North;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = GamepadButton::Back;
            return true;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            out = GamepadButton::Guide;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = GamepadButton::Start;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            out = GamepadButton::LeftStick;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            out = GamepadButton::RightStick;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            out = GamepadButton::LeftShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            out = GamepadButton::RightShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = GamepadButton::DpadUp;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = GamepadButton::DpadDown;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = GamepadButton::DpadLeft;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = GamepadButton::DpadRight;
            return true;
        default:
            return false;
    }
}

}  // namespace

// The three runs are mapped by offset, so Key must list A to Z, Num1 to Num9 and F1 to F12 without
// gaps and in that order. SDL_SCANCODE_C is two past A and becomes Key::A + 2; an enumerator
// inserted inside a run would shift those after it.
Key SdlInput::keyFromScancode(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        // SDL numbers 0 after 9, as on the keyboard row, so it cannot join the 1 to 9 run.
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;  // Android back button
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_INSERT:
            return Key::Insert;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_PAGEUP:
            return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::PageDown;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightControl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_MINUS:
            return Key::Minus;
        case SDL_SCANCODE_EQUALS:
            return Key::Equals;
        case SDL_SCANCODE_COMMA:
            return Key::Comma;
        case SDL_SCANCODE_PERIOD:
            return Key::Period;
        case SDL_SCANCODE_SLASH:
            return Key::Slash;
        case SDL_SCANCODE_BACKSLASH:
            return Key::Backslash;
        case SDL_SCANCODE_SEMICOLON:
            return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return Key::Quote;
        case SDL_SCANCODE_LEFTBRACKET:
            return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return Key::RightBracket;
        case SDL_SCANCODE_GRAVE:
            return Key::Backquote;
        // Keys outside the table, F13 and up among them, end here, and pump drops them.
        default:
            return Key::None;
    }
}

SdlInput::SdlInput() : s_(std::make_unique<State>()) {
    // Fingers arrive as finger events; the synthetic mouse events SDL adds for them are filtered
    // below (SDL_TOUCH_MOUSEID), so a finger is never counted twice.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        log::warning(std::string("Input: SDL events unavailable: ") + SDL_GetError());
        return;
    }
    // Set only once events are up, because the destructor reads it to decide whether there is
    // anything to shut down. Controllers are optional: their failure is logged and the rest still
    // works.
    s_->ok = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        log::info(std::string("Input: no game controller support: ") + SDL_GetError());
    // Text events only while a text field wants them (on phones this shows the keyboard).
    SDL_StopTextInput();
}

SdlInput::~SdlInput() {
    // The controller has to be closed while its subsystem is still running.
    if (s_->pad) SDL_GameControllerClose(s_->pad);
    if (s_->ok) {
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        // SDL counts subsystem starts, so this gives back the constructor's start and leaves
        // events running for others that started them.
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

void SdlInput::setTextInputActive(bool on) {
    if (!s_->ok) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void SdlInput::setPointerCaptured(bool on) {
    // Asking for the current state again does nothing, so repeated calls do not centre the pointer
    // each time.
    if (!s_->ok || s_->captured == on) return;
    // True only when capture was asked for and SDL granted it. After a refusal it stays false, so
    // the next request tries again; on release it becomes false whatever SDL returns.
    s_->captured = SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0 && on;
    // A release also cancels a centring that no pump has carried out yet.
    s_->centrePointer = s_->captured;
}

void SdlInput::pump(Input& in) {
    if (!s_->ok) return;
    // Comes before the events, so a click read in this same pump already lands mid-window;
    // captured clicks feed no position of their own.
    if (s_->centrePointer) {
        s_->centrePointer = false;
        Mapping m = mappingFor(0);
        in.feedMouseMove({m.drawableW * 0.5f, m.drawableH * 0.5f});
    }
    // SDL_PeepEvents does not gather system events itself, so this has to fill the queue first.
    // SDL wants it called on the thread that set up video.
    SDL_PumpEvents();
    SDL_Event ev[64];
    for (;;) {
        // The type range runs from the first keyboard event to just before the clipboard ones and
        // so covers keyboard, mouse, controller and finger events. Up to 64 are removed at a time,
        // and the loop repeats until the queue holds no more of them.
        int n = SDL_PeepEvents(ev, 64, SDL_GETEVENT, SDL_KEYDOWN, SDL_CLIPBOARDUPDATE - 1);
        if (n <= 0) break;
        for (int i = 0; i < n; ++i) {
            const SDL_Event& e = ev[i];
            switch (e.type) {
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    Key k = keyFromScancode(e.key.keysym.scancode);
                    if (k == Key::None) break;
                    // A held key sends more key-downs marked as repeats; they are fed separately
                    // so they do not look like fresh presses.
                    if (e.type == SDL_KEYDOWN && e.key.repeat)
                        in.feedKeyRepeat(k);
                    else
                        in.feedKey(k, e.type == SDL_KEYDOWN);
                    break;
                }
                case SDL_TEXTINPUT:
                    in.feedText(e.text.text);
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                    in.feedMousePresent(true);
                    // Fed whether captured or not, since movement still counts when position does
                    // not. The sign of y is turned so that up is positive.
                    in.feedPointerMotion(
                        {static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)});
                    // A captured pointer stays where it was: its position means nothing meanwhile.
                    if (!s_->captured)
                        in.feedMouseMove(mousePixels(e.motion.windowID, e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    if (e.button.which == SDL_TOUCH_MOUSEID) break;
                    MouseButton b;
                    if (!buttonFromSdl(e.button.button, b)) break;
                    in.feedMousePresent(true);
                    // The position goes first, so the press or release happens at the right place
                    // even if no motion event came before it.
                    if (!s_->captured)
                        in.feedMouseMove(mousePixels(e.button.windowID, e.button.x, e.button.y));
                    in.feedMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                    break;
                }
                case SDL_MOUSEWHEEL: {
                    if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                    // With flipped (natural) scrolling SDL reports reversed values, and -1 turns
                    // them back: a reported y of -1 is fed as 1.
                    float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                    in.feedScroll({e.wheel.preciseX * dir, e.wheel.preciseY * dir});
                    break;
                }
                case SDL_FINGERDOWN:
                    in.feedTouchDown(static_cast<int64_t>(e.tfinger.fingerId),
                                     fingerPixels(e.tfinger.windowID, e.tfinger.x, e.tfinger.y),
                                     e.tfinger.pressure);
                    break;
                case SDL_FINGERMOTION:
                    in.feedTouchMove(static_cast<int64_t>(e.tfinger.fingerId),
                                     fingerPixels(e.tfinger.windowID, e.tfinger.x, e.tfinger.y),
                                     e.tfinger.pressure);
                    break;
                case SDL_FINGERUP:
                    // A finger may lift at a new position, so that is fed as a last move before
                    // the touch ends.
                    in.feedTouchMove(static_cast<int64_t>(e.tfinger.fingerId),
                                     fingerPixels(e.tfinger.windowID, e.tfinger.x, e.tfinger.y),
                                     e.tfinger.pressure);
                    in.feedTouchUp(static_cast<int64_t>(e.tfinger.fingerId), false);
                    break;
                case SDL_CONTROLLERDEVICEADDED:
                    // One controller at a time: others that are added while one is open are
                    // ignored.
                    if (!s_->pad) {
                        // In an added event, which is a device index, good only for opening. Later
                        // events carry the instance id, so that is fetched and kept. If opening
                        // fails, pad stays null and the next added event can try again.
                        s_->pad = SDL_GameControllerOpen(e.cdevice.which);
                        if (s_->pad) {
                            s_->padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(s_->pad));
                            const char* nm = SDL_GameControllerName(s_->pad);
                            log::info(std::string("Input: game controller ") + (nm ? nm : "(unnamed)"));
                            in.feedGamepadConnected(true);
                        }
                    }
                    break;
                case SDL_CONTROLLERDEVICEREMOVED:
                    // Here which is the instance id, so unplugging some other controller leaves
                    // the open one alone.
                    if (s_->pad && e.cdevice.which == s_->padId) {
                        SDL_GameControllerClose(s_->pad);
                        s_->pad = nullptr;
                        s_->padId = -1;
                        in.feedGamepadConnected(false);
                    }
                    break;
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP: {
                    if (e.cbutton.which != s_->padId) break;
                    GamepadButton b;
                    if (padButtonFromSdl(e.cbutton.button, b))
                        in.feedGamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
                    break;
                }
                case SDL_CONTROLLERAXISMOTION: {
                    if (e.caxis.which != s_->padId) break;
                    // Scales the 16-bit value to about -1 to 1, so 16384 gives roughly 0.5;
                    // triggers rest at 0 and run up to 1. No dead zone is applied here.
                    float v = static_cast<float>(e.caxis.value) / 32767.0f;
                    switch (e.caxis.axis) {
                        case SDL_CONTROLLER_AXIS_LEFTX:
                            in.feedGamepadAxis(GamepadAxis::LeftX, v);
                            break;
                        // SDL's stick y grows downward; the game's grows upward.
                        case SDL_CONTROLLER_AXIS_LEFTY:
                            in.feedGamepadAxis(GamepadAxis::LeftY, -v);
                            break;
                        case SDL_CONTROLLER_AXIS_RIGHTX:
                            in.feedGamepadAxis(GamepadAxis::RightX, v);
                            break;
                        case SDL_CONTROLLER_AXIS_RIGHTY:
                            in.feedGamepadAxis(GamepadAxis::RightY, -v);
                            break;
                        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                            in.feedGamepadAxis(GamepadAxis::LeftTrigger, v);
                            break;
                        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                            in.feedGamepadAxis(GamepadAxis::RightTrigger, v);
                            break;
                        default:
                            break;
                    }
                    break;
                }
                // Events inside the range without a case, such as raw joystick ones, have already
                // left the queue and are dropped.
                default:
                    break;
            }
        }
    }
}

}  // namespace eng

// Input: keys, axes, mouse, scroll, touches, typed text and a gamepad, sampled once a frame.
// A world system: `world.system<Input>()`. Its backend (SDL, or scripted for tests and bots) feeds
// raw events in beginFrame; behaviours read the state of the current frame.
//   Input& in = world().system<Input>();
//   if (in.keyDown(Key::F)) ...;  float h = in.axis("Horizontal");
// Positions are pixels of the drawable with the origin at the bottom left, y up.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/World.h"

namespace eng {

enum class Key : uint8_t {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Up,
    Down,
    Left,
    Right,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Minus,
    Equals,
    Comma,
    Period,
    Slash,
    Backslash,
    Semicolon,
    Quote,
    LeftBracket,
    RightBracket,
    Backquote,
    Count
};

// "A", "Space", "LeftShift", "Up", "F1"...; "None" for anything unknown.
std::string_view keyName(Key k);
// Inverse of keyName, ignoring case ("space", "leftshift"); Key::None when unknown.
Key keyFromName(std::string_view name);

enum class MouseButton : uint8_t { Left = 0, Right = 1, Middle = 2, Count = 3 };

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;    // small, stable while the finger is down; lowest free number on touch-down
    Vec2 position;       // pixels, origin bottom left
    Vec2 deltaPosition;  // pixels moved since the last frame
    Vec2 startPosition;  // where the finger went down
    TouchPhase phase = TouchPhase::Began;
    float pressure = 1.0f;
};

enum class GamepadButton : uint8_t {
    South,
    East,
    West,
    North,  // A, B, X, Y on an Xbox layout
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

class Input;
class InputRecorder;

// Where the raw events come from. pump() runs at the start of every frame and calls the
// Input::feed* operations for what happened since the last frame.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual void pump(Input& input) = 0;
    // On-screen keyboards and IME: only while a text field has the focus.
    virtual void setTextInputActive(bool on) {}
    // Captured: the pointer is hidden and held in the window, and only its motion is reported
    // (mouse look). Backends without a pointer ignore it.
    virtual void setPointerCaptured(bool on) {}
    virtual const char* name() const = 0;
};

// Input for tests and bots: what is queued is delivered at the next frame's poll.
class ScriptedInput final : public InputBackend {
public:
    void pressKey(Key k);  // down from the next frame until releaseKey
    void releaseKey(Key k);
    void tapKey(Key k);  // down in the next frame, up in the one after
    // Overrides an axis (smoothed and raw read the same value) until clearAxis.
    void setAxis(std::string_view name, float value);
    void clearAxis(std::string_view name);
    void setMousePosition(Vec2 pixels);
    void pressMouse(MouseButton b);
    void releaseMouse(MouseButton b);
    void scroll(Vec2 amount);
    // Raw pointer motion (pixels, y up), as a captured mouse reports it.
    void movePointer(Vec2 delta);
    void typeText(std::string_view utf8);
    // Fingers are named by the caller's id; Input gives them their own small fingerId.
    void touchDown(int64_t id, Vec2 pixels);
    void touchMove(int64_t id, Vec2 pixels);
    void touchUp(int64_t id);
    void touchCancel(int64_t id);
    void setGamepadConnected(bool on);
    void pressGamepad(GamepadButton b);
    void releaseGamepad(GamepadButton b);
    void setGamepadAxis(GamepadAxis a, float value);

    void pump(Input& input) override;
    const char* name() const override { return "scripted"; }

private:
    struct Action {
        enum Kind : uint8_t {
            KeyDown,
            KeyUp,
            Axis,
            AxisClear,
            MouseMove,
            MouseDown,
            MouseUp,
            Scroll,
            PointerMotion,
            Text,
            TouchDown,
            TouchMove,
            TouchUp,
            TouchCancel,
            PadConnect,
            PadDown,
            PadUp,
            PadAxis
        } kind;
        int code = 0;      // key, button or axis
        int64_t id = 0;    // finger
        Vec2 v{};          // position, scroll or (value, 0)
        std::string text;  // typed text or axis name
        Action(Kind k, int c = 0, int64_t i = 0, Vec2 value = {}, std::string t = {})
            : kind(k), code(c), id(i), v(value), text(std::move(t)) {}
    };
    void push(Action a) { pending_.push_back(std::move(a)); }
    std::vector<Action> pending_;
    std::vector<Key> tapsQueued_;   // pressed at the next pump
    std::vector<Key> releaseNext_;  // released at the pump after that
};

class Input final : public WorldSystem {
public:
    Input();
    explicit Input(World& world);
    ~Input() override;

    // Replaces the backend; the state of held keys and fingers is dropped. Null: scripted.
    void setBackend(std::unique_ptr<InputBackend> backend);
    InputBackend& backend() { return *backend_; }
    // The scripted backend, or null when another one runs.
    ScriptedInput* scripted();
    // Every event the backend feeds from now on also goes to the recorder (null: none). Not owned.
    void setRecorder(InputRecorder* recorder);
    // Frames begun so far, less one: 0 in the first frame (-1 before it).
    int64_t frameIndex() const { return frame_; }
    // Real (unscaled) frame time drives the axis smoothing; a paused game still reads input.
    void beginFrame() override;
    // Starts a new input frame by hand (tests without a world): clears the per-frame state, pumps the
    // backend and updates the axes with dt.
    void update(float realDeltaTime);

    // --- keys ---
    bool key(Key k) const;        // held
    bool keyDown(Key k) const;    // went down this frame
    bool keyUp(Key k) const;      // went up this frame
    bool keyRepeat(Key k) const;  // went down or auto-repeated this frame (text editing)
    bool anyKey() const;
    bool anyKeyDown() const;

    // --- axes ---
    // "Horizontal" (A/D, Left/Right, gamepad left stick x) and "Vertical" (S/W, Down/Up, stick y),
    // -1..1, smoothed the usual way (sensitivity 3/s toward the pressed direction, gravity 3/s back
    // to 0, snapping to 0 when the opposite direction is pressed). "Mouse X"/"Mouse Y": mouse motion
    // this frame in pixels × 0.1; "Mouse ScrollWheel": vertical scroll. Unknown names read 0 and log
    // one warning per name.
    float axis(std::string_view name) const;
    float axisRaw(std::string_view name) const;  // -1, 0 or 1 from keys; the stick value as is

    // --- mouse ---
    bool mouseButton(MouseButton b) const;
    bool mouseButtonDown(MouseButton b) const;
    bool mouseButtonUp(MouseButton b) const;
    bool mouseButton(int b) const { return b >= 0 && b < 3 && mouseButton(static_cast<MouseButton>(b)); }
    bool mouseButtonDown(int b) const {
        return b >= 0 && b < 3 && mouseButtonDown(static_cast<MouseButton>(b));
    }
    bool mouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseButtonUp(static_cast<MouseButton>(b)); }
    Vec2 mousePosition() const { return mousePos_; }
    Vec2 mouseDelta() const { return mouseDelta_; }
    bool mousePresent() const { return mousePresent_; }
    Vec2 scrollDelta() const { return scroll_; }  // wheel steps this frame; y > 0 away from the user
    // Raw pointer motion this frame in pixels, y up; keeps coming while the pointer is captured.
    Vec2 pointerMotion() const { return pointerMotion_; }
    // Mouse look: hides the pointer and holds it in the window; the mouse no longer acts as a finger
    // (a finger it held is cancelled), so a click is not also a touch on the view.
    void setPointerCaptured(bool on);
    bool pointerCaptured() const { return pointerCaptured_; }

    // --- a paused game's keyboard ---
    // While a paused game shows its menu nothing else may answer a key: only the keys given here
    // come through (held, down, up, repeat and the key axes alike) and every other reads as up
    // until unlimitKeys. A key held all along reads as held again afterwards, without a new press.
    void limitKeysTo(std::initializer_list<Key> keys);
    void unlimitKeys();
    bool keysLimited() const { return keysLimited_; }

    // --- touches ---
    // Fingers of this frame, including the ones that ended or were cancelled in it (they are gone
    // the next frame). With mouseEmulatesTouch the left mouse button acts as one more finger.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch* touch(int index) const {
        return index >= 0 && index < touchCount() ? &touches_[index] : nullptr;
    }
    const Touch* touchById(int fingerId) const;
    bool mouseEmulatesTouch = false;
    bool touchSupported() const { return touchSeen_ || mouseEmulatesTouch; }

    // --- text ---
    const std::string& textTyped() const { return text_; }  // UTF-8 typed this frame
    void setTextInputActive(bool on);
    bool textInputActive() const { return textActive_; }

    // --- gamepad ---
    bool gamepadConnected() const { return padConnected_; }
    bool gamepadButton(GamepadButton b) const;
    bool gamepadButtonDown(GamepadButton b) const;
    bool gamepadButtonUp(GamepadButton b) const;
    float gamepadAxis(GamepadAxis a) const;  // sticks -1..1 (y up), triggers 0..1, dead zone applied
    float gamepadDeadZone = 0.2f;
    // Gamepad buttons that also count as keys (a held button holds the key). Defaults: South→Space,
    // East→F, West→LeftShift, North→G, Start→Escape, LeftShoulder→H, RightShoulder→Return.
    void bindGamepadButton(GamepadButton b, Key k);
    void unbindGamepadButton(GamepadButton b);

    // --- smoothing of the keyboard axes ---
    float axisSensitivity = 3.0f;
    float axisGravity = 3.0f;

    // --- feeding (called by backends) ---
    void feedKey(Key k, bool down);
    void feedKeyRepeat(Key k);
    void feedMouseMove(Vec2 pixels);
    void feedMouseButton(MouseButton b, bool down);
    void feedMousePresent(bool present);
    void feedScroll(Vec2 amount);
    void feedPointerMotion(Vec2 delta);
    void feedText(std::string_view utf8);
    void feedTouchDown(int64_t id, Vec2 pixels, float pressure = 1.0f);
    void feedTouchMove(int64_t id, Vec2 pixels, float pressure = 1.0f);
    void feedTouchUp(int64_t id, bool cancelled = false);
    void feedGamepadConnected(bool on);
    void feedGamepadButton(GamepadButton b, bool down);
    void feedGamepadAxis(GamepadAxis a, float value);
    void feedAxisOverride(std::string_view name, std::optional<float> value);
    // Releases every key, button and finger (focus lost, backend changed).
    void releaseAll();

private:
    struct FingerSlot {
        int64_t sourceId;
        bool fromMouse;
        bool pendingEnd;  // lifted in the frame it began: reported as ended in the next frame
        bool pendingCancel;
    };
    void startFrame();
    void finishFrame(float dt);
    void touchDownInternal(int64_t id, bool fromMouse, Vec2 pixels, float pressure);
    void touchMoveInternal(int64_t id, bool fromMouse, Vec2 pixels, float pressure);
    void touchUpInternal(int64_t id, bool fromMouse, bool cancelled);
    int findTouch(int64_t id, bool fromMouse) const;
    float keyAxisRaw(Key neg1, Key neg2, Key pos1, Key pos2) const;
    float stickValue(GamepadAxis a) const;
    bool effective(int k) const { return keys_[k] || keysHeldByPad_[k]; }
    bool passes(int k) const { return !keysLimited_ || allowedKeys_[k]; }

    World* world_ = nullptr;
    std::unique_ptr<InputBackend> backend_;
    InputRecorder* recorder_ = nullptr;
    int64_t frame_ = -1;
    static constexpr int kKeys = static_cast<int>(Key::Count);
    static constexpr int kPad = static_cast<int>(GamepadButton::Count);
    std::array<bool, kKeys> keys_{};
    std::array<bool, kKeys> keysDown_{};
    std::array<bool, kKeys> keysUp_{};
    std::array<bool, kKeys> pressEvent_{};
    std::array<bool, kKeys> repeat_{};
    std::array<bool, kKeys> prevEffective_{};
    std::array<bool, 3> mouse_{};
    std::array<bool, 3> mouseDown_{};
    std::array<bool, 3> mouseUp_{};
    Vec2 mousePos_{};
    Vec2 mouseDelta_{};
    Vec2 scroll_{};
    Vec2 pointerMotion_{};
    bool pointerCaptured_ = false;
    bool keysLimited_ = false;
    std::array<bool, kKeys> allowedKeys_{};
    bool mousePresent_ = false;
    std::vector<Touch> touches_;
    std::vector<FingerSlot> slots_;  // parallel to touches_
    bool touchSeen_ = false;
    std::string text_;
    bool textActive_ = false;
    bool padConnected_ = false;
    std::array<bool, kPad> pad_{};
    std::array<bool, kPad> padDown_{};
    std::array<bool, kPad> padUp_{};
    std::array<float, static_cast<int>(GamepadAxis::Count)> padAxes_{};
    std::array<Key, kPad> padKeys_{};
    std::array<bool, kKeys> keysHeldByPad_{};
    float horizontal_ = 0.0f, vertical_ = 0.0f;  // smoothed keyboard parts
    std::map<std::string, float, std::less<>> overrides_;
    mutable std::vector<std::string> warnedAxes_;
};

}  // namespace eng

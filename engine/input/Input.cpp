// Input state of one frame: transitions, finger bookkeeping, axis smoothing, the scripted backend.
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/InputRecorder.h"

namespace eng {

namespace {

// Gathers raw input events into per-frame state that the game polls. An update has three steps:
// startFrame clears the one-frame flags and retires finished touches, the backend's pump calls the
// feed methods, and finishFrame works out key transitions and smoothed axes. The feed methods also
// pass events to the recorder when one is set. The scripted backend queues actions and plays them
// through these same feed methods. touches_ and slots_ are parallel arrays, so an entry must be
// added, moved or removed in both at once.
constexpr std::string_view kKeyNames[] = {
    "None",      "A",          "B",           "C",
    "D",         "E",          "F",           "G",
    "H",         "I",          "J",           "K",
    "L",         "M",          "N",           "O",
    "P",         "Q",          "R",           "S",
    "T",         "U",          "V",           "W",
    "X",         "Y",          "Z",           "Num0",
    "Num1",      "Num2",       "Num3",        "Num4",
    "Num5",      "Num6",       "Num7",        "Num8",
    "Num9",      "Space",      "Return",      "Escape",
    "Backspace", "Tab",        "Delete",      "Insert",
    "Home",      "End",        "PageUp",      "PageDown",
    "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt",   "RightAlt",   "Up",          "Down",
    "Left",      "Right",      "F1",          "F2",
    "F3",        "F4",         "F5",          "F6",
    "F7",        "F8",         "F9",          "F10",
    "F11",       "F12",        "Minus",       "Equals",
    "Comma",     "Period",     "Slash",       "Backslash",
    "Semicolon", "Quote",      "LeftBracket", "RightBracket",
    "Backquote",
};
// Names are looked up by the enum's number, so their order must follow Key. This check catches a
// missing name but not two swapped ones.
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count), "a name for every key");

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // std::tolower is undefined for negative values other than EOF, so each byte goes through
    // unsigned char first.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Stops exactly on the target instead of overshooting: from 0.9 toward 1 with a step of 0.3 the
// result is 1. A step of 0 leaves v where it is.
float moveToward(float v, float target, float step) {
    if (v < target) return std::min(v + step, target);
    if (v > target) return std::max(v - step, target);
    return v;
}

float applyDeadZone(float v, float dz) {
    float a = std::fabs(v);
    if (a <= dz) return 0.0f;
    // Rescales what lies beyond the dead zone so the output starts at 0 there instead of jumping:
    // 0.6 with a dead zone of 0.2 gives 0.4 / 0.8 = 0.5. The 1e-6 floor keeps a dead zone of 1
    // from dividing by zero.
    float out = std::min(1.0f, (a - dz) / std::max(1e-6f, 1.0f - dz));
    return v < 0 ? -out : out;
}

}  // namespace

std::string_view keyName(Key k) {
    auto i = static_cast<size_t>(k);
    return i < std::size(kKeyNames) ? kKeyNames[i] : kKeyNames[0];
}

// The search starts at 1, so "None" and an unknown name give the same answer, Key::None.
Key keyFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (equalNoCase(kKeyNames[i], name)) return static_cast<Key>(i);
    return Key::None;
}

// ---------------------------------------------------------------------------------------------
// Scripted backend

void ScriptedInput::pressKey(Key k) { push({Action::KeyDown, static_cast<int>(k)}); }
void ScriptedInput::releaseKey(Key k) { push({Action::KeyUp, static_cast<int>(k)}); }
// Only the press is queued as an action. The key also goes into tapsQueued_, from which pump
// schedules the release for the following pump.
void ScriptedInput::tapKey(Key k) {
    push({Action::KeyDown, static_cast<int>(k)});
    tapsQueued_.push_back(k);
}
// The override stays in force over keys and stick until clearAxis is played for the same name.
void ScriptedInput::setAxis(std::string_view name, float value) {
    push({Action::Axis, 0, 0, {value, 0}, std::string(name)});
}
void ScriptedInput::clearAxis(std::string_view name) {
    push({Action::AxisClear, 0, 0, {}, std::string(name)});
}
void ScriptedInput::setMousePosition(Vec2 p) { push({Action::MouseMove, 0, 0, p}); }
void ScriptedInput::pressMouse(MouseButton b) { push({Action::MouseDown, static_cast<int>(b)}); }
void ScriptedInput::releaseMouse(MouseButton b) { push({Action::MouseUp, static_cast<int>(b)}); }
void ScriptedInput::scroll(Vec2 amount) { push({Action::Scroll, 0, 0, amount}); }
void ScriptedInput::movePointer(Vec2 delta) { push({Action::PointerMotion, 0, 0, delta}); }
void ScriptedInput::typeText(std::string_view utf8) { push({Action::Text, 0, 0, {}, std::string(utf8)}); }
void ScriptedInput::touchDown(int64_t id, Vec2 p) { push({Action::TouchDown, 0, id, p}); }
void ScriptedInput::touchMove(int64_t id, Vec2 p) { push({Action::TouchMove, 0, id, p}); }
void ScriptedInput::touchUp(int64_t id) { push({Action::TouchUp, 0, id}); }
void ScriptedInput::touchCancel(int64_t id) { push({Action::TouchCancel, 0, id}); }
void ScriptedInput::setGamepadConnected(bool on) { push({Action::PadConnect, on ? 1 : 0}); }
void ScriptedInput::pressGamepad(GamepadButton b) { push({Action::PadDown, static_cast<int>(b)}); }
void ScriptedInput::releaseGamepad(GamepadButton b) { push({Action::PadUp, static_cast<int>(b)}); }
void ScriptedInput::setGamepadAxis(GamepadAxis a, float value) {
    push({Action::PadAxis, static_cast<int>(a), 0, {value, 0}});
}

void ScriptedInput::pump(Input& in) {
    // Taps queued last frame are released first, so they last exactly one frame.
    std::vector<Key> releases;
    releases.swap(releaseNext_);
    for (Key k : releases) in.feedKey(k, false);
    // The queue is taken over before the loop, so an action queued while feeding waits for the
    // next pump and cannot disturb the iteration.
    std::vector<Action> actions;
    actions.swap(pending_);
    // releaseNext_ was emptied above, so this swap hands the new taps to the next pump and leaves
    // tapsQueued_ empty in one go.
    releaseNext_.swap(tapsQueued_);
    for (const Action& a : actions) {
        switch (a.kind) {
            case Action::KeyDown:
                in.feedKey(static_cast<Key>(a.code), true);
                break;
            case Action::KeyUp:
                in.feedKey(static_cast<Key>(a.code), false);
                break;
            case Action::Axis:
                in.feedAxisOverride(a.text, a.v.x);
                break;
            case Action::AxisClear:
                in.feedAxisOverride(a.text, std::nullopt);
                break;
            case Action::MouseMove:
                // A scripted move implies a mouse. Presence is fed first so that a recording also
                // has it ahead of the move.
                in.feedMousePresent(true);
                in.feedMouseMove(a.v);
                break;
            case Action::MouseDown:
                in.feedMouseButton(static_cast<MouseButton>(a.code), true);
                break;
            case Action::MouseUp:
                in.feedMouseButton(static_cast<MouseButton>(a.code), false);
                break;
            case Action::Scroll:
                in.feedScroll(a.v);
                break;
            case Action::PointerMotion:
                in.feedMousePresent(true);
                in.feedPointerMotion(a.v);
                break;
            case Action::Text:
                in.feedText(a.text);
                break;
            case Action::TouchDown:
                in.feedTouchDown(a.id, a.v);
                break;
            case Action::TouchMove:
                in.feedTouchMove(a.id, a.v);
                break;
            case Action::TouchUp:
                in.feedTouchUp(a.id, false);
                break;
            case Action::TouchCancel:
                in.feedTouchUp(a.id, true);
                break;
            case Action::PadConnect:
                in.feedGamepadConnected(a.code != 0);
                break;
            case Action::PadDown:
                in.feedGamepadButton(static_cast<GamepadButton>(a.code), true);
                break;
            case Action::PadUp:
                in.feedGamepadButton(static_cast<GamepadButton>(a.code), false);
                break;
            case Action::PadAxis:
                in.feedGamepadAxis(static_cast<GamepadAxis>(a.code), a.v.x);
                break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Input

Input::Input() : backend_(std::make_unique<ScriptedInput>()) {
    // Unbound buttons must hold None, because finishFrame treats any other value as a key to hold
    // down. The bindings below let a pad drive code that only polls keys.
    padKeys_.fill(Key::None);
    padKeys_[static_cast<int>(GamepadButton::South)] = Key::Space;
    padKeys_[static_cast<int>(GamepadButton::East)] = Key::F;
    padKeys_[static_cast<int>(GamepadButton::West)] = Key::LeftShift;
    padKeys_[static_cast<int>(GamepadButton::North)] = Key::G;
    padKeys_[static_cast<int>(GamepadButton::Start)] = Key::Escape;
    padKeys_[static_cast<int>(GamepadButton::LeftShoulder)] = Key::H;
    padKeys_[static_cast<int>(GamepadButton::RightShoulder)] = Key::Return;
}

Input::Input(World& world) : Input() { world_ = &world; }

Input::~Input() = default;

// Swaps the source of events without the game seeing releases: held state is dropped and the
// transitions this causes are wiped. A null backend falls back to a fresh scripted one.
void Input::setBackend(std::unique_ptr<InputBackend> backend) {
    releaseAll();
    // The released state is not reported as "up" by a backend that never saw the keys go down.
    keysUp_.fill(false);
    mouseUp_.fill(false);
    padUp_.fill(false);
    // Without this the next finishFrame would find keys that were held before and are not now, and
    // report them as going up.
    prevEffective_.fill(false);
    // Touches are dropped outright, so the game sees no Ended or Cancelled phase for them.
    touches_.clear();
    slots_.clear();
    backend_ = backend ? std::move(backend) : std::make_unique<ScriptedInput>();
    // The new backend has not heard earlier requests, so the current text input state is passed on
    // to it.
    backend_->setTextInputActive(textActive_);
}

// Null while a backend of another type is installed.
ScriptedInput* Input::scripted() { return dynamic_cast<ScriptedInput*>(backend_.get()); }

// Without a world the time step is 0: keys and touches still update, but the smoothed axes neither
// build up nor decay.
void Input::beginFrame() { update(world_ ? world_->clock().unscaledDeltaTime : 0.0f); }

void Input::update(float dt) {
    startFrame();
    backend_->pump(*this);
    finishFrame(dt);
}

// The recorder is not owned, so it must stay alive until it is replaced or set to null. It gets
// the frame number at once, since events can be fed before the next startFrame.
void Input::setRecorder(InputRecorder* recorder) {
    recorder_ = recorder;
    if (recorder_) recorder_->setFrame(frame_);
}

void Input::startFrame() {
    ++frame_;
    // Set before the backend pumps, so that this frame's events are recorded under the new number.
    if (recorder_) recorder_->setFrame(frame_);
    keysDown_.fill(false);
    keysUp_.fill(false);
    pressEvent_.fill(false);
    repeat_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    padDown_.fill(false);
    padUp_.fill(false);
    mouseDelta_ = {};
    pointerMotion_ = {};
    scroll_ = {};
    text_.clear();
    // Fingers that ended last frame leave; the rest rest until they move again.
    size_t w = 0;
    // Compacts both arrays in place and in order. w never passes i, so no entry is overwritten
    // before it has been copied.
    for (size_t i = 0; i < touches_.size(); ++i) {
        if (touches_[i].phase == TouchPhase::Ended || touches_[i].phase == TouchPhase::Cancelled) continue;
        touches_[w] = touches_[i];
        slots_[w] = slots_[i];
        ++w;
    }
    touches_.resize(w);
    slots_.resize(w);
    for (size_t i = 0; i < touches_.size(); ++i) {
        Touch& t = touches_[i];
        t.deltaPosition = {};
        // Finishes a tap that began and ended within one frame. Down and up in frame 10 show as
        // Began in 10 and Ended in 11, and the touch is gone in 12.
        if (slots_[i].pendingEnd) {
            t.phase = slots_[i].pendingCancel ? TouchPhase::Cancelled : TouchPhase::Ended;
            slots_[i].pendingEnd = false;
        } else {
            t.phase = TouchPhase::Stationary;
        }
    }
}

void Input::finishFrame(float dt) {
    // Rebuilt from nothing each frame, so a changed binding takes effect here and two buttons can
    // hold the same key without counting presses.
    keysHeldByPad_.fill(false);
    for (int b = 0; b < kPad; ++b)
        if (pad_[b] && padKeys_[b] != Key::None) keysHeldByPad_[static_cast<int>(padKeys_[b])] = true;
    for (int k = 1; k < kKeys; ++k) {
        bool eff = effective(k);
        bool prev = prevEffective_[k];
        // The press event covers a key that went down and up between two frames: it was not held
        // before and is not held now, yet this line and the next report both a down and an up.
        keysDown_[k] = !prev && (eff || pressEvent_[k]);
        keysUp_[k] = !eff && (prev || pressEvent_[k]);
        // Stored for keys outside the current limit too, so lifting the limit does not make a key
        // that was already held look newly pressed.
        prevEffective_[k] = eff;
    }
    // Keyboard axes: toward the pressed direction at the sensitivity, back to rest at the gravity,
    // and straight through zero when the direction flips.
    auto smooth = [&](float& v, float target) {
        if (target != 0.0f) {
            // With a sensitivity of 3 and dt 0.1, a value of 0.4 turned toward -1 becomes 0 and
            // then -0.3 in the same frame, instead of spending time coming back from 0.4.
            if (v * target < 0.0f) v = 0.0f;
            v = moveToward(v, target, axisSensitivity * dt);
        } else {
            v = moveToward(v, 0.0f, axisGravity * dt);
        }
    };
    // Must come after keysHeldByPad_ is rebuilt, since the raw axis reads the keys through key().
    // That also applies the key limit: a blocked key gives a target of 0 and the axis falls back
    // to rest.
    smooth(horizontal_, keyAxisRaw(Key::A, Key::Left, Key::D, Key::Right));
    smooth(vertical_, keyAxisRaw(Key::S, Key::Down, Key::W, Key::Up));
}

// Replaces any earlier set rather than adding to it; None and out-of-range keys are ignored. The
// limit filters the queries, not the feeding, so blocked keys are still tracked underneath.
void Input::limitKeysTo(std::initializer_list<Key> keys) {
    allowedKeys_.fill(false);
    for (Key k : keys)
        if (int i = static_cast<int>(k); i > 0 && i < kKeys) allowedKeys_[i] = true;
    keysLimited_ = true;
}

// A key still held from before reads as held at once, without a new keyDown.
void Input::unlimitKeys() { keysLimited_ = false; }

// Opposite directions cancel to 0, and two keys for the same direction count once, so the result
// is -1, 0 or 1.
float Input::keyAxisRaw(Key neg1, Key neg2, Key pos1, Key pos2) const {
    float v = 0.0f;
    if (key(pos1) || key(pos2)) v += 1.0f;
    if (key(neg1) || key(neg2)) v -= 1.0f;
    return v;
}

// gamepadAxis does not look at the connection, so that is done here. Feeding an axis does not mark
// the pad as connected; a connect event or a button press does.
float Input::stickValue(GamepadAxis a) const { return padConnected_ ? gamepadAxis(a) : 0.0f; }

// --- keys ---

bool Input::key(Key k) const {
    // The range test must come first because i indexes the arrays; it also makes Key::None read as
    // not held.
    int i = static_cast<int>(k);
    return i > 0 && i < kKeys && passes(i) && effective(i);
}
bool Input::keyDown(Key k) const {
    int i = static_cast<int>(k);
    return i > 0 && i < kKeys && passes(i) && keysDown_[i];
}
bool Input::keyUp(Key k) const {
    int i = static_cast<int>(k);
    return i > 0 && i < kKeys && passes(i) && keysUp_[i];
}
// True on the first press as well as on each repeat event, so a caller needs only this one test
// for both.
bool Input::keyRepeat(Key k) const {
    int i = static_cast<int>(k);
    return i > 0 && i < kKeys && passes(i) && (keysDown_[i] || repeat_[i]);
}
// Mouse buttons count as keys here and are not subject to the key limit. Pad buttons count only
// through the keys they are bound to.
bool Input::anyKey() const {
    for (int k = 1; k < kKeys; ++k)
        if (passes(k) && effective(k)) return true;
    return std::any_of(mouse_.begin(), mouse_.end(), [](bool b) { return b; });
}
bool Input::anyKeyDown() const {
    for (int k = 1; k < kKeys; ++k)
        if (passes(k) && keysDown_[k]) return true;
    return std::any_of(mouseDown_.begin(), mouseDown_.end(), [](bool b) { return b; });
}

// --- axes ---

float Input::axis(std::string_view name) const {
    // Overrides are looked up before the known names, so a script can also drive an axis name that
    // is otherwise unknown, without a warning.
    if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    // The stronger source wins whatever its sign: stick -0.7 against keys 0.5 gives -0.7. On a tie
    // the keys win.
    auto pick = [](float keys, float stick) { return std::fabs(stick) > std::fabs(keys) ? stick : keys; };
    if (name == "Horizontal") return pick(horizontal_, stickValue(GamepadAxis::LeftX));
    if (name == "Vertical") return pick(vertical_, stickValue(GamepadAxis::LeftY));
    // Mouse movement is scaled by a tenth, so a delta of 20 reads as 2. No time step is involved.
    if (name == "Mouse X") return mouseDelta_.x * 0.1f;
    if (name == "Mouse Y") return mouseDelta_.y * 0.1f;
    if (name == "Mouse ScrollWheel") return scroll_.y;
    // Each unknown name is remembered, so code polling it every frame logs one warning rather than
    // a stream of them.
    if (std::find(warnedAxes_.begin(), warnedAxes_.end(), name) == warnedAxes_.end()) {
        warnedAxes_.emplace_back(name);
        log::warning("Input: unknown axis '" + std::string(name) + "'");
    }
    return 0.0f;
}

float Input::axisRaw(std::string_view name) const {
    if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    // Unlike in axis, a pressed key beats the stick however far it is pushed. Opposite keys cancel
    // to 0 and let the stick through.
    auto pick = [](float keys, float stick) { return keys != 0.0f ? keys : stick; };
    if (name == "Horizontal")
        return pick(keyAxisRaw(Key::A, Key::Left, Key::D, Key::Right), stickValue(GamepadAxis::LeftX));
    if (name == "Vertical")
        return pick(keyAxisRaw(Key::S, Key::Down, Key::W, Key::Up), stickValue(GamepadAxis::LeftY));
    return axis(name);
}

// --- mouse ---

bool Input::mouseButton(MouseButton b) const {
    // A negative enum value turns into a huge size_t, so this one comparison rejects both ends of
    // the range.
    auto i = static_cast<size_t>(b);
    return i < 3 && mouse_[i];
}
bool Input::mouseButtonDown(MouseButton b) const {
    auto i = static_cast<size_t>(b);
    return i < 3 && mouseDown_[i];
}
bool Input::mouseButtonUp(MouseButton b) const {
    auto i = static_cast<size_t>(b);
    return i < 3 && mouseUp_[i];
}

// --- touches ---

const Touch* Input::touchById(int fingerId) const {
    // The pointer returned leads into touches_, so it must not be kept past the next touch-down or
    // startFrame, which can move or remove entries.
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// Finds the live touch of a source. Ended touches and those waiting to end do not match, so a
// source id reused within the frame starts a new touch. fromMouse keeps the emulated finger apart
// from a real one that also has id 0.
int Input::findTouch(int64_t id, bool fromMouse) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].sourceId == id && slots_[i].fromMouse == fromMouse &&
            touches_[i].phase != TouchPhase::Ended && touches_[i].phase != TouchPhase::Cancelled &&
            !slots_[i].pendingEnd)
            return static_cast<int>(i);
    return -1;
}

void Input::touchDownInternal(int64_t id, bool fromMouse, Vec2 p, float pressure) {
    // A second down for a finger already on the surface counts as a move, so a source never has
    // two live touches.
    if (findTouch(id, fromMouse) >= 0) {
        touchMoveInternal(id, fromMouse, p, pressure);
        return;
    }
    if (!fromMouse) touchSeen_ = true;
    // Takes the lowest id not in the list: with 0 and 2 in use the new finger is 1. Touches that
    // ended this frame are still listed, so their ids are not reused until they have left.
    int fid = 0;
    while (touchById(fid)) ++fid;
    Touch t;
    t.fingerId = fid;
    t.position = p;
    t.startPosition = p;
    t.phase = TouchPhase::Began;
    t.pressure = pressure;
    touches_.push_back(t);
    slots_.push_back({id, fromMouse, false, false});
}

void Input::touchMoveInternal(int64_t id, bool fromMouse, Vec2 p, float pressure) {
    int i = findTouch(id, fromMouse);
    // This method and touchDownInternal call each other but cannot loop: down passes on only a
    // touch that exists, and this one only a touch that does not.
    if (i < 0) {
        // A move without a down (the finger went down before this backend started): treat as down.
        touchDownInternal(id, fromMouse, p, pressure);
        return;
    }
    Touch& t = touches_[i];
    t.pressure = pressure;
    // The Began phase must survive the frame, so an early move only shifts the position. Down at x
    // 10 and moved to 14 gives position 14, start 10 and no delta.
    if (t.phase == TouchPhase::Began) {
        t.position = p;
        return;
    }
    Vec2 d = p - t.position;
    t.position = p;
    if (d.x != 0.0f || d.y != 0.0f) {
        // Several moves in one frame add up: 3 and then 2 give a delta of 5. A report without
        // movement leaves the finger Stationary.
        t.deltaPosition += d;
        t.phase = TouchPhase::Moved;
    }
}

void Input::touchUpInternal(int64_t id, bool fromMouse, bool cancelled) {
    int i = findTouch(id, fromMouse);
    if (i < 0) return;
    if (touches_[i].phase == TouchPhase::Began) {
        // Keep the touch-down visible for a frame so a quick tap is never lost.
        slots_[i].pendingEnd = true;
        slots_[i].pendingCancel = cancelled;
        return;
    }
    touches_[i].phase = cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
}

// --- feeding ---

void Input::feedKey(Key k, bool down) {
    // Recorded before the checks below, so a recording holds what was fed, including events that
    // change nothing.
    if (recorder_) recorder_->key(k, down);
    int i = static_cast<int>(k);
    if (i <= 0 || i >= kKeys) return;
    // A down for a key already held is ignored, so it raises no second press event.
    if (down && !keys_[i]) {
        keys_[i] = true;
        // Not cleared by a release in the same frame; finishFrame relies on it to see a quick tap.
        pressEvent_[i] = true;
    } else if (!down) {
        keys_[i] = false;
    }
}

void Input::feedKeyRepeat(Key k) {
    if (recorder_) recorder_->keyRepeat(k);
    int i = static_cast<int>(k);
    if (i > 0 && i < kKeys && keys_[i]) repeat_[i] = true;
}

void Input::feedMouseMove(Vec2 p) {
    if (recorder_) recorder_->mouseMove(p);
    // Moves within a frame add up. Each is measured from the last known position, so the sum is
    // the whole distance covered.
    mouseDelta_ += p - mousePos_;
    mousePos_ = p;
    if (mouseEmulatesTouch && mouse_[0]) touchMoveInternal(0, true, p, 1.0f);
}

void Input::feedMouseButton(MouseButton b, bool down) {
    if (recorder_) recorder_->mouseButton(b, down);
    auto i = static_cast<size_t>(b);
    if (i >= 3) return;
    if (down && !mouse_[i]) {
        mouse_[i] = true;
        // Mouse transitions are set as events arrive, not in finishFrame, so a click within one
        // frame leaves both the down and the up flag set.
        mouseDown_[i] = true;
        // The emulated finger has source id 0 and full pressure. A captured pointer starts none.
        if (i == 0 && mouseEmulatesTouch && !pointerCaptured_) touchDownInternal(0, true, mousePos_, 1.0f);
    } else if (!down && mouse_[i]) {
        mouse_[i] = false;
        mouseUp_[i] = true;
        // Does not ask whether emulation is on, so a finger started before it was switched off
        // still ends. With no such finger the call does nothing.
        if (i == 0) touchUpInternal(0, true, false);
    }
}

void Input::feedScroll(Vec2 amount) {
    if (recorder_) recorder_->scroll(amount);
    scroll_ += amount;
}

void Input::feedMousePresent(bool present) {
    // Recorded only on a change, so a backend may report presence every frame without filling the
    // recording.
    if (recorder_ && present != mousePresent_) recorder_->mousePresent(present);
    mousePresent_ = present;
}

void Input::feedPointerMotion(Vec2 delta) {
    if (recorder_) recorder_->pointer(delta);
    // Kept apart from the mouse position: relative motion changes neither mousePos_ nor
    // mouseDelta_.
    pointerMotion_ += delta;
}

void Input::setPointerCaptured(bool on) {
    if (on == pointerCaptured_) return;
    pointerCaptured_ = on;
    // The emulated finger is cancelled rather than ended, so the interrupted press does not look
    // like a completed one.
    if (on && findTouch(0, true) >= 0) touchUpInternal(0, true, true);
    backend_->setPointerCaptured(on);
}

void Input::feedText(std::string_view utf8) {
    if (recorder_) recorder_->text(utf8);
    text_.append(utf8);
}

void Input::feedTouchDown(int64_t id, Vec2 p, float pressure) {
    if (recorder_) recorder_->touchDown(id, p, pressure);
    touchDownInternal(id, false, p, pressure);
}
void Input::feedTouchMove(int64_t id, Vec2 p, float pressure) {
    if (recorder_) recorder_->touchMove(id, p, pressure);
    touchMoveInternal(id, false, p, pressure);
}
void Input::feedTouchUp(int64_t id, bool cancelled) {
    if (recorder_) recorder_->touchUp(id, cancelled);
    touchUpInternal(id, false, cancelled);
}

void Input::feedGamepadConnected(bool on) {
    // Has to compare with the old state, so it comes before padConnected_ is changed.
    if (recorder_ && on != padConnected_) recorder_->padConnected(on);
    if (padConnected_ == on) return;
    padConnected_ = on;
    if (!on) {
        // A pad that is gone sends no more releases, so held buttons are let go here with their up
        // flags set, and the sticks return to 0. Keys bound to those buttons follow in
        // finishFrame.
        for (int b = 0; b < kPad; ++b)
            if (pad_[b]) {
                pad_[b] = false;
                padUp_[b] = true;
            }
        padAxes_.fill(0.0f);
    }
}

void Input::feedGamepadButton(GamepadButton b, bool down) {
    if (recorder_) recorder_->padButton(b, down);
    auto i = static_cast<size_t>(b);
    if (i >= static_cast<size_t>(kPad)) return;
    // Both transitions are judged against the previous state, so they must come before pad_ is
    // overwritten.
    if (down && !pad_[i]) padDown_[i] = true;
    if (!down && pad_[i]) padUp_[i] = true;
    pad_[i] = down;
    // A press proves that a pad is there, even if no connect event came first.
    if (down) padConnected_ = true;
}

void Input::feedGamepadAxis(GamepadAxis a, float value) {
    if (recorder_ && std::isfinite(value)) recorder_->padAxis(a, value);
    auto i = static_cast<size_t>(a);
    // NaN would pass through the clamp below and spread into the axes, so a non-finite value is
    // dropped and the last good one stays.
    if (i >= padAxes_.size() || !std::isfinite(value)) return;
    padAxes_[i] = std::clamp(value, -1.0f, 1.0f);
}

void Input::feedAxisOverride(std::string_view name, std::optional<float> value) {
    if (recorder_) {
        // The recorder gets the same value that is stored below, with non-finite numbers turned
        // into 0, and a null pointer when the override is removed.
        const float v = value && std::isfinite(*value) ? *value : 0.0f;
        recorder_->axis(name, value ? &v : nullptr);
    }
    if (value) {
        float v = std::isfinite(*value) ? *value : 0.0f;
        overrides_.insert_or_assign(std::string(name), v);
    } else if (auto it = overrides_.find(name); it != overrides_.end()) {
        overrides_.erase(it);
    }
}

void Input::releaseAll() {
    // No up flags are set for keys: the next finishFrame finds them through prevEffective_. Mouse
    // and pad have no such comparison, so their up flags are set by hand here and last until the
    // next startFrame.
    keys_.fill(false);
    for (size_t i = 0; i < 3; ++i)
        if (mouse_[i]) {
            mouse_[i] = false;
            mouseUp_[i] = true;
        }
    for (int b = 0; b < kPad; ++b)
        if (pad_[b]) {
            pad_[b] = false;
            padUp_[b] = true;
        }
    // Ending a touch changes only its phase or its pending flags, never the size of the arrays, so
    // the loop may call it. A touch that has just begun is cancelled one frame later.
    for (size_t i = 0; i < touches_.size(); ++i)
        if (touches_[i].phase != TouchPhase::Ended && touches_[i].phase != TouchPhase::Cancelled)
            touchUpInternal(slots_[i].sourceId, slots_[i].fromMouse, true);
    // Set straight to 0, so the axes do not glide back to rest after the release.
    horizontal_ = vertical_ = 0.0f;
}

// --- text and gamepad ---

void Input::setTextInputActive(bool on) {
    if (textActive_ == on) return;
    textActive_ = on;
    backend_->setTextInputActive(on);
}

bool Input::gamepadButton(GamepadButton b) const {
    auto i = static_cast<size_t>(b);
    return i < static_cast<size_t>(kPad) && pad_[i];
}
bool Input::gamepadButtonDown(GamepadButton b) const {
    auto i = static_cast<size_t>(b);
    return i < static_cast<size_t>(kPad) && padDown_[i];
}
bool Input::gamepadButtonUp(GamepadButton b) const {
    auto i = static_cast<size_t>(b);
    return i < static_cast<size_t>(kPad) && padUp_[i];
}

float Input::gamepadAxis(GamepadAxis a) const {
    auto i = static_cast<size_t>(a);
    if (i >= padAxes_.size()) return 0.0f;
    float v = padAxes_[i];
    // Triggers get half the dead zone and never go below 0. With a dead zone of 0.2, a trigger at
    // 0.55 gives (0.55 - 0.1) / 0.9 = 0.5.
    if (a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger)
        return std::max(0.0f, applyDeadZone(v, gamepadDeadZone * 0.5f));
    return applyDeadZone(v, gamepadDeadZone);
}

// A button has one key, so this replaces the old binding. If the button is held at the time, the
// next finishFrame moves the hold over to the new key.
void Input::bindGamepadButton(GamepadButton b, Key k) {
    auto i = static_cast<size_t>(b);
    if (i < static_cast<size_t>(kPad)) padKeys_[i] = k;
}
void Input::unbindGamepadButton(GamepadButton b) { bindGamepadButton(b, Key::None); }

}  // namespace eng

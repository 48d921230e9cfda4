// The text form of recorded input.
#include "engine/input/InputRecorder.h"

#include <array>
#include <cstdio>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace eng {

namespace {

// Turns input events into lines of text, each with a frame number, an event word and its
// arguments, gathered in one string that save writes out. The event methods format their arguments
// and hand them to line(), which puts the frame last given to setFrame in front, so the frame must
// be set before its events arrive. The name tables are indexed by enumerator value, so their order
// has to match the enums in Input.h.
constexpr std::array<std::string_view, 3> kMouseNames = {"Left", "Right", "Middle"};
constexpr std::array<std::string_view, 15> kPadNames = {
    "South",      "East",         "West",          "North",  "Back",     "Guide",    "Start",    "LeftStick",
    "RightStick", "LeftShoulder", "RightShoulder", "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
constexpr std::array<std::string_view, 6> kPadAxisNames = {"LeftX",  "LeftY",       "RightX",
                                                           "RightY", "LeftTrigger", "RightTrigger"};

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The index of the match becomes the enumerator: "middle" is entry 2 and gives
// MouseButton::Middle. On failure out is left as it was, so callers must test the result.
template <class E, size_t N>
bool fromName(const std::array<std::string_view, N>& names, std::string_view name, E& out) {
    for (size_t i = 0; i < N; ++i)
        if (sameNoCase(names[i], name)) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

// An index past the table, such as a Count enumerator, reads as "None"; no table holds that word,
// so fromName refuses it on the way back.
template <size_t N>
std::string_view nameOf(const std::array<std::string_view, N>& names, size_t i) {
    return i < N ? names[i] : std::string_view("None");
}

// Shortest text that reads back as the same float.
std::string num(float v) {
    char buf[32];
    // Nine significant digits tell any two finite floats apart: 0.1f is written as 0.100000001,
    // while 0.25f stays 0.25.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

std::string vec(Vec2 v) { return num(v.x) + " " + num(v.y); }

}  // namespace

std::string_view mouseButtonName(MouseButton b) { return nameOf(kMouseNames, static_cast<size_t>(b)); }
bool mouseButtonFromName(std::string_view n, MouseButton& out) { return fromName(kMouseNames, n, out); }
std::string_view gamepadButtonName(GamepadButton b) { return nameOf(kPadNames, static_cast<size_t>(b)); }
bool gamepadButtonFromName(std::string_view n, GamepadButton& out) { return fromName(kPadNames, n, out); }
std::string_view gamepadAxisName(GamepadAxis a) { return nameOf(kPadAxisNames, static_cast<size_t>(a)); }
bool gamepadAxisFromName(std::string_view n, GamepadAxis& out) { return fromName(kPadAxisNames, n, out); }

// Adds the newline that ends the event, so rest must not contain a line break. The header is
// already in text_ and is not counted in events_.
void InputRecorder::line(const std::string& rest) {
    text_ += std::to_string(frame_) + " " + rest + "\n";
    ++events_;
}

void InputRecorder::key(Key k, bool down) {
    line("key " + std::string(keyName(k)) + (down ? " down" : " up"));
}
void InputRecorder::keyRepeat(Key k) { line("key-repeat " + std::string(keyName(k))); }
void InputRecorder::axis(std::string_view name, const float* value) {
    line("axis " + std::string(name) + " " + (value ? num(*value) : std::string("clear")));
}
void InputRecorder::mouseMove(Vec2 p) { line("mouse-move " + vec(p)); }
void InputRecorder::mouseButton(MouseButton b, bool down) {
    line("mouse " + std::string(mouseButtonName(b)) + (down ? " down" : " up"));
}
void InputRecorder::mousePresent(bool present) {
    line(std::string("mouse-present ") + (present ? "1" : "0"));
}
void InputRecorder::scroll(Vec2 amount) { line("scroll " + vec(amount)); }
void InputRecorder::pointer(Vec2 delta) { line("pointer " + vec(delta)); }
void InputRecorder::text(std::string_view utf8) {
    // The rest of the line, with the line breaks and backslashes escaped.
    std::string t;
    // A raw line break would split the event in two, and a raw backslash would read as the start
    // of an escape. A typed backslash followed by n is stored as two backslashes and n, which
    // replay turns back into the two characters.
    for (char c : utf8) {
        if (c == '\\')
            t += "\\\\";
        else if (c == '\n')
            t += "\\n";
        else if (c == '\r')
            t += "\\r";
        else
            t += c;
    }
    line("text " + t);
}
void InputRecorder::touchDown(int64_t id, Vec2 p, float pressure) {
    line("touch-down " + std::to_string(id) + " " + vec(p) + " " + num(pressure));
}
void InputRecorder::touchMove(int64_t id, Vec2 p, float pressure) {
    line("touch-move " + std::to_string(id) + " " + vec(p) + " " + num(pressure));
}
void InputRecorder::touchUp(int64_t id, bool cancelled) {
    line((cancelled ? "touch-cancel " : "touch-up ") + std::to_string(id));
}
void InputRecorder::padConnected(bool on) { line(std::string("pad-connect ") + (on ? "1" : "0")); }
void InputRecorder::padButton(GamepadButton b, bool down) {
    line("pad " + std::string(gamepadButtonName(b)) + (down ? " down" : " up"));
}
void InputRecorder::padAxis(GamepadAxis a, float value) {
    line("pad-axis " + std::string(gamepadAxisName(a)) + " " + num(value));
}

bool InputRecorder::save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text_;
    // Closing flushes the buffer, so a write that fails only then still shows in the stream state.
    // A failed open sets it too, so one check covers both.
    out.close();
    if (!out) {
        log::error("InputRecorder: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace eng

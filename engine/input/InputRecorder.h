// Writes every input event the backend feeds, one a line by frame number, in a small text format a
// person can read and edit; InputReplay reads it back. Installed on Input with setRecorder.
//   12 key F down            12 axis Horizontal 0.25     12 axis Horizontal clear
//   12 mouse-move 640 360    12 mouse Left down          12 touch-down 3 100 200 1
// Numbers are written so that they read back as the same float.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {

enum class Key : uint8_t;
enum class MouseButton : uint8_t;
enum class GamepadButton : uint8_t;
enum class GamepadAxis : uint8_t;

class InputRecorder {
public:
    static constexpr const char* kHeader = "# taxi input: frame event arguments, one event a line";

    // The frame the next events belong to (Input sets it at the start of every frame).
    void setFrame(int64_t frame) { frame_ = frame; }

    void key(Key k, bool down);
    void keyRepeat(Key k);
    void axis(std::string_view name, const float* value);  // null: the override cleared
    void mouseMove(Vec2 p);
    void mouseButton(MouseButton b, bool down);
    void mousePresent(bool present);
    void scroll(Vec2 amount);
    void pointer(Vec2 delta);
    void text(std::string_view utf8);
    void touchDown(int64_t id, Vec2 p, float pressure);
    void touchMove(int64_t id, Vec2 p, float pressure);
    void touchUp(int64_t id, bool cancelled);
    void padConnected(bool on);
    void padButton(GamepadButton b, bool down);
    void padAxis(GamepadAxis a, float value);

    const std::string& text() const { return text_; }
    size_t events() const { return events_; }
    // The header and every event; false (and an error line) when the file cannot be written.
    bool save(const std::string& path) const;

private:
    void line(const std::string& rest);
    int64_t frame_ = 0;
    size_t events_ = 0;
    std::string text_ = std::string(kHeader) + "\n";
};

// Names of the mouse buttons, gamepad buttons and gamepad axes in the text ("Left", "South",
// "LeftX"); the inverse lookups ignore case and return false for anything unknown.
std::string_view mouseButtonName(MouseButton b);
bool mouseButtonFromName(std::string_view name, MouseButton& out);
std::string_view gamepadButtonName(GamepadButton b);
bool gamepadButtonFromName(std::string_view name, GamepadButton& out);
std::string_view gamepadAxisName(GamepadAxis a);
bool gamepadAxisFromName(std::string_view name, GamepadAxis& out);

}  // namespace eng

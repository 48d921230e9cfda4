// A backend that plays back a recording of InputRecorder: at each frame it feeds the events recorded
// for that frame, through the same calls the recording backend made. A line it cannot read is
// logged with its number and skipped; the rest still plays.
//   auto replay = eng::InputReplay::load("run.input");   // null (and an error line) when unreadable
//   input.setBackend(std::move(replay));
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace eng {

class InputReplay final : public InputBackend {
public:
    static std::unique_ptr<InputReplay> load(const std::string& path);
    // Reads the text of a recording; `source` names it in log lines.
    static std::unique_ptr<InputReplay> parse(std::string_view text, const std::string& source);

    void pump(Input& input) override;
    const char* name() const override { return "replay"; }

    size_t events() const { return events_.size(); }
    int badLines() const { return badLines_; }
    // The frame of the last event, or -1 for an empty recording.
    int64_t lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }

private:
    struct Event {
        enum Kind : uint8_t {
            KeyEvent,
            KeyRepeat,
            Axis,
            MouseMove,
            MouseButtonEvent,
            MousePresent,
            Scroll,
            Pointer,
            Text,
            TouchDown,
            TouchMove,
            TouchUp,
            PadConnect,
            PadButton,
            PadAxis
        };
        int64_t frame = 0;
        Kind kind = KeyEvent;
        int code = 0;        // key, button or axis
        int64_t id = 0;      // finger
        Vec2 v{};            // position, amount or delta
        float value = 0.0f;  // axis value or pressure
        bool on = false;     // down, present, connected; for an axis: set (false: cleared)
        std::string text;    // typed text or axis name
    };
    // One line into an event; false when it is not one.
    static bool parseLine(std::string_view line, Event& out);
    static void apply(const Event& e, Input& in);

    std::vector<Event> events_;  // by frame, in recorded order
    size_t next_ = 0;
    int badLines_ = 0;
};

}  // namespace eng

// Reading a recording back and feeding it frame by frame.
#include "engine/input/InputReplay.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/input/InputRecorder.h"

namespace eng {

namespace {

// Turns the text of a recording into a list of events and feeds them to Input as the frames come
// round. load reads the file and hands it to parse, which lets parseLine fill an Event from the
// words of each line and keeps the accepted ones in ascending frame order. pump relies on that
// order: it walks the list with next_, which only moves forward, and apply makes the matching feed
// call. The views returned by words point into the line and are valid only as long as it is.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole word must be a number: "12x" stops before the x and fails, as do an empty word, a
// leading plus and a value beyond 64 bits.
bool toInt(std::string_view s, int64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool toFloat(std::string_view s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars also accepts "inf" and "nan"; the last test keeps them out of positions and axis
    // values.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

bool toVec(std::string_view x, std::string_view y, Vec2& out) {
    return toFloat(x, out.x) && toFloat(y, out.y);
}

bool toUpDown(std::string_view s, bool& down) {
    if (s == "down")
        down = true;
    else if (s == "up")
        down = false;
    else
        return false;
    return true;
}

bool toFlag(std::string_view s, bool& on) {
    if (s == "1")
        on = true;
    else if (s == "0")
        on = false;
    else
        return false;
    return true;
}

std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escaped character other than n and r stands for itself, which covers the doubled
        // backslash. Moving i past it keeps that second backslash from starting another escape. A
        // single backslash at the very end is kept.
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

// Apart from text, each kind checks its exact word count before reading its arguments; frame and
// kind are included, so "12 key F down" has n == 4. On false the event may be partly filled and
// must be discarded, as parse does.
bool InputReplay::parseLine(std::string_view line, Event& e) {
    const std::vector<std::string_view> w = words(line);
    if (w.size() < 2 || !toInt(w[0], e.frame) || e.frame < 0) return false;
    const std::string_view kind = w[1];
    const size_t n = w.size();
    if (kind == "text") {
        // Everything after "text ", spaces included.
        const size_t at = line.find("text") + 4;
        // The first word is a plain number, so the first "text" found is the event word. Just one
        // separator after it is dropped: with two spaces there, the typed text begins with a
        // space. With nothing after the word the text is empty.
        e.kind = Event::Text;
        e.text = unescape(at < line.size() ? line.substr(at + 1) : std::string_view());
        return true;
    }
    if (kind == "key" && n == 4) {
        const Key k = keyFromName(w[2]);
        e.kind = Event::KeyEvent;
        e.code = static_cast<int>(k);
        return k != Key::None && toUpDown(w[3], e.on);
    }
    if (kind == "key-repeat" && n == 3) {
        const Key k = keyFromName(w[2]);
        e.kind = Event::KeyRepeat;
        e.code = static_cast<int>(k);
        return k != Key::None;
    }
    if (kind == "axis" && n == 4) {
        e.kind = Event::Axis;
        e.text = std::string(w[2]);
        e.on = w[3] != "clear";
        return !e.on || toFloat(w[3], e.value);
    }
    if ((kind == "mouse-move" || kind == "scroll" || kind == "pointer") && n == 4) {
        e.kind = kind == "mouse-move" ? Event::MouseMove : kind == "scroll" ? Event::Scroll : Event::Pointer;
        return toVec(w[2], w[3], e.v);
    }
    if (kind == "mouse" && n == 4) {
        MouseButton b;
        e.kind = Event::MouseButtonEvent;
        if (!mouseButtonFromName(w[2], b)) return false;
        e.code = static_cast<int>(b);
        return toUpDown(w[3], e.on);
    }
    if ((kind == "mouse-present" || kind == "pad-connect") && n == 3) {
        e.kind = kind == "mouse-present" ? Event::MousePresent : Event::PadConnect;
        return toFlag(w[2], e.on);
    }
    if ((kind == "touch-down" || kind == "touch-move") && n == 6) {
        e.kind = kind == "touch-down" ? Event::TouchDown : Event::TouchMove;
        return toInt(w[2], e.id) && toVec(w[3], w[4], e.v) && toFloat(w[5], e.value);
    }
    if ((kind == "touch-up" || kind == "touch-cancel") && n == 3) {
        e.kind = Event::TouchUp;
        e.on = kind == "touch-cancel";  // cancelled
        return toInt(w[2], e.id);
    }
    if (kind == "pad" && n == 4) {
        GamepadButton b;
        e.kind = Event::PadButton;
        if (!gamepadButtonFromName(w[2], b)) return false;
        e.code = static_cast<int>(b);
        return toUpDown(w[3], e.on);
    }
    if (kind == "pad-axis" && n == 4) {
        GamepadAxis a;
        e.kind = Event::PadAxis;
        if (!gamepadAxisFromName(w[2], a)) return false;
        e.code = static_cast<int>(a);
        return toFloat(w[3], e.value);
    }
    return false;
}

std::unique_ptr<InputReplay> InputReplay::parse(std::string_view text, const std::string& source) {
    auto replay = std::make_unique<InputReplay>();
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    int64_t lastFrame = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the carriage return of a CRLF file on the line, where it would cling to
        // the last word and spoil a match with "down". A typed one is recorded in escaped form, so
        // it is not lost here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        Event e;
        if (!parseLine(line, e)) {
            log::warning("InputReplay: " + source + ":" + std::to_string(number) +
                         ": not an input event, skipped: " + line);
            ++replay->badLines_;
            continue;
        }
        // Events play in frame order; a line out of order plays in the frame it names.
        if (e.frame < lastFrame) {
            log::warning("InputReplay: " + source + ":" + std::to_string(number) + ": frame " +
                         std::to_string(e.frame) + " comes after frame " + std::to_string(lastFrame) +
                         ", skipped");
            ++replay->badLines_;
            continue;
        }
        // Equal frame numbers pass, so one frame can hold several events. Rejected lines leave
        // this value alone, and events_ stays sorted for pump and lastFrame().
        lastFrame = e.frame;
        replay->events_.push_back(std::move(e));
    }
    return replay;
}

std::unique_ptr<InputReplay> InputReplay::load(const std::string& path) {
    // Only a file that cannot be opened gives null; an empty one yields a replay without events.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        log::error("InputReplay: cannot read " + path);
        return nullptr;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parse(text.str(), path);
}

void InputReplay::apply(const Event& e, Input& in) {
    // The codes came from name lookups in parseLine, so the casts give back named enumerators.
    switch (e.kind) {
        case Event::KeyEvent:
            in.feedKey(static_cast<Key>(e.code), e.on);
            break;
        case Event::KeyRepeat:
            in.feedKeyRepeat(static_cast<Key>(e.code));
            break;
        case Event::Axis:
            in.feedAxisOverride(e.text, e.on ? std::optional<float>(e.value) : std::nullopt);
            break;
        case Event::MouseMove:
            in.feedMouseMove(e.v);
            break;
        case Event::MouseButtonEvent:
            in.feedMouseButton(static_cast<MouseButton>(e.code), e.on);
            break;
        case Event::MousePresent:
            in.feedMousePresent(e.on);
            break;
        case Event::Scroll:
            in.feedScroll(e.v);
            break;
        case Event::Pointer:
            in.feedPointerMotion(e.v);
            break;
        case Event::Text:
            in.feedText(e.text);
            break;
        case Event::TouchDown:
            in.feedTouchDown(e.id, e.v, e.value);
            break;
        case Event::TouchMove:
            in.feedTouchMove(e.id, e.v, e.value);
            break;
        case Event::TouchUp:
            in.feedTouchUp(e.id, e.on);
            break;
        case Event::PadConnect:
            in.feedGamepadConnected(e.on);
            break;
        case Event::PadButton:
            in.feedGamepadButton(static_cast<GamepadButton>(e.code), e.on);
            break;
        case Event::PadAxis:
            in.feedGamepadAxis(static_cast<GamepadAxis>(e.code), e.value);
            break;
    }
}

void InputReplay::pump(Input& in) {
    // Events of earlier frames still waiting are fed too: a replay first pumped in frame 10
    // delivers everything up to frame 10 at once. Within a frame the recorded order is kept, which
    // matters when a key goes down and up in the same one.
    const int64_t frame = in.frameIndex();
    while (next_ < events_.size() && events_[next_].frame <= frame) apply(events_[next_++], in);
}

}  // namespace eng

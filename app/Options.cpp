// Parsing of the command line; every flag value is checked, nothing is trusted.
#include "app/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <type_traits>

#include "engine/core/Log.h"

namespace taxi {
namespace {

// One strict reading for every numeric flag: the whole text is the number, in plain decimal, with
// no sign, spaces, hex or other prefix, and finite.
template <class T>
bool parseNumber(const std::string& s, T& out) {
    // from_chars would take a minus sign, "inf" and "nan"; testing the first character keeps them
    // out. ".5" gets past this line, but as a whole number it fails below for lack of digits. The
    // cast is needed because isdigit is undefined for negative char values.
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.')) return false;
    T v{};
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>) {
        // The general format also takes an exponent, so "1e-2" reads as 0.01.
        r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
        if (r.ec == std::errc() && !std::isfinite(v)) return false;
    } else {
        r = std::from_chars(s.data(), s.data() + s.size(), v);
    }
    // The end pointer must reach the end of the text: "12abc" stops at the a, and "0x10" stops at
    // the x. A number too large for T arrives here as an error code. In each case out keeps its
    // old value.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}

// A frame time below this makes a run of a few seconds take millions of frames.
constexpr float kMinFixedDt = 1e-4f;
constexpr int kMinWindowSide = 64, kMaxWindowSide = 8192;

// "WIDTHxHEIGHT", each side a whole number in range.
bool parseWindowSize(const std::string& s, int& w, int& h) {
    // Splits at the first x: "2400x1080" gives 2400 and 1080, while "1x2x3" leaves "2x3" for the
    // second side, which is no number.
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    // Read into temporaries, so the caller's size stays whole if either side is refused.
    int a = 0, b = 0;
    if (!parseNumber(s.substr(0, x), a) || !parseNumber(s.substr(x + 1), b)) return false;
    if (a < kMinWindowSide || a > kMaxWindowSide || b < kMinWindowSide || b > kMaxWindowSide) return false;
    w = a;
    h = b;
    return true;
}

// Joins names for an error message: three names give "traffic, police or frames", and a single
// name stands alone.
std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i)
        s += (i ? i + 1 == names.size() ? " or " : ", " : "") + names[i];
    return s;
}

}  // namespace

// Feeds both the check of --debug and its error message. usageText lists the names separately, so
// a new view has to be added there too.
const std::vector<std::string>& debugViewNames() {
    static const std::vector<std::string> names = {"traffic", "police", "frames"};
    return names;
}

// Reads the arguments from left to right and returns at the first bad one with error set; the
// options are then only partly filled and not meant for use. A later value replaces an earlier
// one, except for --debug, which collects. Rules that concern two flags wait until after the loop.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value of this flag and moves i past it, so the loop does
        // not read it as a flag. An empty value is refused because an empty string in Options
        // means the flag was not given.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--autopilot") {
            // The mode is taken only if the next argument does not begin with "--": "--autopilot
            // crime" uses up both words, while "--autopilot --headless" leaves the mode empty,
            // which stands for taxi.
            o.autopilot = true;
            // An optional mode; anything after it that is not a flag must be one.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                o.autopilotMode = args[++i];
                if (o.autopilotMode != "taxi" && o.autopilotMode != "crime") {
                    r.error = "--autopilot takes taxi or crime";
                    return r;
                }
            }
        } else if (a == "--windowed")
            o.fullscreen = false;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--version")
            o.showVersion = true;
        else if (a == "--help" || a == "-h")
            o.showHelp = true;
        else if (a == "--no-save")
            o.noSave = true;
        else if (a == "--print-hash")
            o.printHash = true;
        else if (a == "--scene") {
            // The name is not checked here, because the scenes are registered only in runGame,
            // which lists them if this one is missing.
            if (!value(o.scene)) return r;
        } else if (a == "--leaderboard-url") {
            if (!value(o.leaderboardUrl)) return r;
            // rfind with position 0 is a "starts with" test. It is case-sensitive and looks at the
            // prefix alone.
            if (o.leaderboardUrl.rfind("http://", 0) != 0 && o.leaderboardUrl.rfind("https://", 0) != 0) {
                r.error = "--leaderboard-url takes an http:// or https:// address";
                return r;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return r;
        } else if (a == "--record-input") {
            if (!value(o.recordInput)) return r;
        } else if (a == "--replay-input") {
            if (!value(o.replayInput)) return r;
        } else if (a == "--uncapped") {
            o.uncapped = true;
        } else if (a == "--screenshots") {
            if (!value(v)) return r;
            // The default of 1 means just the picture after the last frame.
            if (!parseNumber(v, o.screenshots) || o.screenshots < 1 || o.screenshots > 100) {
                r.error = "--screenshots takes a whole number from 1 to 100";
                return r;
            }
        } else if (a == "--record-audio") {
            if (!value(o.recordAudio)) return r;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            // parseNumber takes no sign, so the -1 that stands for "no limit" can come only from
            // the default, here and for --seconds.
            if (!parseNumber(v, o.frames)) {
                r.error = "--frames takes a whole number >= 0";
                return r;
            }
        } else if (a == "--seconds") {
            if (!value(v)) return r;
            if (!parseNumber(v, o.seconds)) {
                r.error = "--seconds takes a number >= 0";
                return r;
            }
        } else if (a == "--fixed-dt") {
            if (!value(v)) return r;
            // The lower bound also keeps out 0, which Options uses for measured frame times. Both
            // ends are allowed.
            if (!parseNumber(v, o.fixedDt) || o.fixedDt < kMinFixedDt || o.fixedDt > 1) {
                r.error = "--fixed-dt takes seconds from 0.0001 to 1";
                return r;
            }
        } else if (a == "--seed") {
            if (!value(v)) return r;
            // The seed is an unsigned 64-bit number; a larger one is refused, not wrapped round.
            if (!parseNumber(v, o.seed)) {
                r.error = "--seed takes a whole number >= 0";
                return r;
            }
            // Kept apart from the value because --seed 1 equals the default, yet must still set
            // the city's seed in runGame.
            o.seedGiven = true;
        } else if (a == "--window-size") {
            if (!value(v)) return r;
            if (!parseWindowSize(v, o.windowWidth, o.windowHeight)) {
                r.error = "--window-size takes WIDTHxHEIGHT in pixels, each 64 to 8192 (e.g. 2400x1080)";
                return r;
            }
        } else if (a == "--camera") {
            if (!value(o.camera)) return r;
            if (o.camera != "foot" && o.camera != "car" && o.camera != "top") {
                r.error = "--camera takes foot, car or top";
                return r;
            }
        } else if (a == "--debug") {
            // One name or several joined by commas; repeating the flag adds more.
            if (!value(v)) return r;
            size_t from = 0;
            // The test is <= so that a trailing comma is noticed: "police," leaves from at 7, the
            // length of the text, and the empty name read there is refused. For "police,frames"
            // the first pass takes "police" and moves to 7, and the second takes the rest and
            // stops.
            while (from <= v.size()) {
                size_t comma = v.find(',', from);
                std::string name =
                    v.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                const auto& known = debugViewNames();
                if (std::find(known.begin(), known.end(), name) == known.end()) {
                    r.error = "--debug takes " + joined(known) + " (or several, joined by commas)";
                    return r;
                }
                o.debug.push_back(name);
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
        } else if (a == "--log-level") {
            // The level is kept as text and parsed here only to check it; runGame parses it again
            // and relies on this check.
            if (!value(o.logLevel)) return r;
            eng::LogLevel lv;
            if (!eng::log::parseLevel(o.logLevel, lv)) {
                r.error = "--log-level takes debug, info, warning, error or off";
                return r;
            }
        } else {
            r.error = "unknown option " + a;
            return r;
        }
    }
    // Tested after the loop, so the order of the flags does not matter. Both would want to supply
    // the input. If the next rule is broken too, its message replaces this one.
    if (!o.replayInput.empty() && o.autopilot)
        r.error = "--replay-input plays a recording; leave out --autopilot";
    // Without a limit there is no length to divide into equal parts. --screenshots without
    // --screenshot is accepted and takes no pictures.
    if (o.screenshots > 1 && o.frames < 0 && o.seconds < 0)
        r.error = "--screenshots needs --frames or --seconds to spread them over";
    return r;
}

// Written by hand, so limits and names that parseOptions checks, such as 0.0001 to 1 for
// --fixed-dt, have to be changed in both places. It ends in a newline, so main adds none.
std::string usageText() {
    return "usage: taxi [options]\n"
           "  --scene NAME        start in this scene (Menu, Gameplay)\n"
           "  --headless          no window, silent audio\n"
           "  --frames N          quit after N frames (as a player would: progress is saved);\n"
           "                      0 loads the first scene and quits without running a frame\n"
           "  --seconds S         quit after S seconds of game time\n"
           "  --fixed-dt S        every frame lasts S seconds, 0.0001 to 1 (deterministic runs)\n"
           "  --seed N            seed of the city and of every random draw\n"
           "  --data-dir DIR      folder of the save file and preferences (one game at a time)\n"
           "  --leaderboard-url U leaderboard server (default $TAXI_LEADERBOARD_URL or "
           "http://127.0.0.1:8080)\n"
           "  --no-save           write nothing to the data folder (also lets a second game\n"
           "                      run on a folder that another one is using)\n"
           "  --screenshot F.png  write a screenshot after the last frame\n"
           "  --record-audio F.wav  mix the sound in memory instead of playing it; write it at the end\n"
           "  --autopilot [MODE]  a bot plays: taxi (default) or crime; it starts the game from the menu\n"
           "  --record-input F    write every frame's input to F (text, one event a line)\n"
           "  --replay-input F    play the input recorded in F back (same seed and --fixed-dt: same run)\n"
           "  --screenshots N     with --screenshot F.png: N pictures spread over the run, F-1.png ...\n"
           "  --uncapped          render as fast as possible (a window without vsync is held to 60 frames\n"
           "                      a second otherwise)\n"
           "  --camera V          first view of the city: foot, car or top (also $TAXI_CAMERA)\n"
           "  --debug NAMES       debug views shown from the start: traffic, police, frames (comma list;\n"
           "                      also $TAXI_TRAFFIC_DEBUG, $TAXI_POLICE_DEBUG)\n"
           "  --print-hash        print \"state-hash <hex>\" of the world at the end of the run\n"
           "  --log-level L       debug, info, warning, error or off\n"
           "  --windowed | --fullscreen\n"
           "  --window-size WxH   window (or headless picture) size in pixels, e.g. 2400x1080\n"
           "  --version, --help\n";
}

// Has no newline of its own, since main prints it with puts, which adds one.
std::string versionText() { return "taxi 0.1.0"; }

}  // namespace taxi

// The command line of `taxi`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace taxi {

struct Options {
    std::string scene;      // empty: the menu scene
    bool headless = false;  // no window, silent audio
    int64_t frames = -1;    // quit after this many frames (-1: no limit; 0: no frame at all)
    double seconds = -1.0;  // quit after this much game time (-1: no limit)
    float fixedDt = 0.0f;   // frame time of every frame (0: measured)
    uint64_t seed = 1;
    bool seedGiven = false;
    std::string dataDir;         // empty: the per-user folder
    std::string leaderboardUrl;  // empty: TAXI_LEADERBOARD_URL or the local server
    bool noSave = false;         // read the data folder, write nothing to it
    std::string screenshot;      // PNG written after the last frame
    std::string recordAudio;     // WAV of the whole run's mix (loopback, stereo 48 kHz)
    bool autopilot = false;
    std::string autopilotMode;  // "taxi" or "crime"; empty: taxi
    std::string recordInput;    // every frame's input written here at the end
    std::string replayInput;    // input played back from here instead of the keyboard or the bot
    bool uncapped = false;      // render as fast as possible (benchmarks)
    int screenshots = 1;        // with --screenshot: this many, spread over the run
    std::string logLevel = "info";
    std::string camera;              // first view of the city: foot, car or top
    std::vector<std::string> debug;  // debug views shown from the start
    bool printHash = false;          // print "state-hash <hex>" at the end
    bool fullscreen = false;
    int windowWidth = 1280;  // --window-size: the window (or headless picture) in pixels
    int windowHeight = 720;
    bool showVersion = false;
    bool showHelp = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was understood
};

ParseResult parseOptions(const std::vector<std::string>& args);
// The names --debug takes.
const std::vector<std::string>& debugViewNames();
std::string usageText();
std::string versionText();

}  // namespace taxi

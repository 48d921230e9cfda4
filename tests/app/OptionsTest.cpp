// The command line: accepted forms and rejected values.
#include <gtest/gtest.h>

#include "app/Options.h"

using taxi::parseOptions;

// Hands parseOptions ready-made argument lists, without a program name, and checks the result it
// returns. An empty error string means the command line was accepted; a non-empty one means it was
// refused, and the message wording is left open. One test sets many flags in a single call, one
// walks a table of refused lines, one covers a flag whose value may be left out, and one sits on
// the limits of the number ranges. Calls share no fixture, so a new case can be added anywhere.
TEST(Options, ParsesEveryFlag) {
    // Each flag and its value are separate elements, as a shell would deliver them. --debug
    // appears twice, once with a comma list, to show how repeats combine.
    auto r = parseOptions({"--headless",
                           "--frames",
                           "120",
                           "--fixed-dt",
                           "0.02",
                           "--seed",
                           "7",
                           "--data-dir",
                           "/tmp/d",
                           "--scene",
                           "Gameplay",
                           "--screenshot",
                           "a.png",
                           "--log-level",
                           "warning",
                           "--seconds",
                           "2.5",
                           "--leaderboard-url",
                           "http://127.0.0.1:9000",
                           "--camera",
                           "top",
                           "--debug",
                           "traffic,police",
                           "--debug",
                           "traffic",
                           "--window-size",
                           "2400x1080",
                           "--print-hash"});
    // Asserted rather than expected: after a failed parse the field checks below would only add
    // noise.
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 120);
    // Compared as float, so the decimal 0.02 may differ by a few rounding steps; 2.5 for --seconds
    // is exact in binary.
    EXPECT_FLOAT_EQ(r.options.fixedDt, 0.02f);
    EXPECT_EQ(r.options.seed, 7u);
    // Records that a seed was passed at all, which the number 7 alone could not tell a caller.
    EXPECT_TRUE(r.options.seedGiven);
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
    EXPECT_EQ(r.options.scene, "Gameplay");
    EXPECT_EQ(r.options.screenshot, "a.png");
    EXPECT_DOUBLE_EQ(r.options.seconds, 2.5);
    EXPECT_EQ(r.options.leaderboardUrl, "http://127.0.0.1:9000");
    EXPECT_EQ(r.options.camera, "top");
    // Lists from repeated flags are appended in order and duplicates stay: "traffic,police"
    // followed by "traffic" gives three entries, not two.
    EXPECT_EQ(r.options.debug, (std::vector<std::string>{"traffic", "police", "traffic"}));
    EXPECT_TRUE(r.options.printHash);
    // The number before the x is the width, the one after it the height.
    EXPECT_EQ(r.options.windowWidth, 2400);
    EXPECT_EQ(r.options.windowHeight, 1080);
}

TEST(Options, RejectsBadValues) {
    // Each row is one whole command line that must fail. The number rows pin a strict format:
    // signs, spaces, hex, inf, nan and trailing characters are refused, although the C library's
    // own number parsers accept several of these. Others sit outside a limit: 63 is one below the
    // smallest accepted window width of 64, and 1e-45 is above zero yet too small for a time step.
    // The "3x" row also passes --frames, so that the malformed count is at fault rather than the
    // lack of a length to spread the screenshots over.
    const std::vector<std::vector<std::string>> bad = {{"--frames"},
                                                       {"--frames", "-1"},
                                                       {"--frames", "12x"},
                                                       {"--frames", "+5"},
                                                       {"--frames", " 5"},
                                                       {"--frames", "0x10"},
                                                       {"--seconds", "inf"},
                                                       {"--seconds", "0x10"},
                                                       {"--seconds", " 5"},
                                                       {"--seconds", "+5"},
                                                       {"--seconds", "-1"},
                                                       {"--seconds", "5 "},
                                                       {"--seconds", "nan"},
                                                       {"--fixed-dt", "0"},
                                                       {"--fixed-dt", "nan"},
                                                       {"--fixed-dt", "1e-45"},
                                                       {"--fixed-dt", "2"},
                                                       {"--fixed-dt", "+0.02"},
                                                       {"--seed", "abc"},
                                                       {"--seed", "-1"},
                                                       {"--seed", "0x10"},
                                                       {"--log-level", "loud"},
                                                       {"--log-level", ""},
                                                       {"--data-dir", ""},
                                                       {"--scene", ""},
                                                       {"--screenshot", ""},
                                                       {"--leaderboard-url", ""},
                                                       {"--leaderboard-url", "file:///etc/passwd"},
                                                       {"--camera", "side"},
                                                       {"--camera", ""},
                                                       {"--debug", ""},
                                                       {"--debug", "bogus"},
                                                       {"--debug", "traffic,"},
                                                       {"--debug", ",traffic"},
                                                       {"--window-size", "2400"},
                                                       {"--window-size", "2400x"},
                                                       {"--window-size", "x1080"},
                                                       {"--window-size", "2400x1080x2"},
                                                       {"--window-size", "-2400x1080"},
                                                       {"--window-size", "63x1080"},
                                                       {"--window-size", "2400x9000"},
                                                       {"--autopilot", "racing"},
                                                       {"--autopilot", ""},
                                                       {"--record-input", ""},
                                                       {"--replay-input", "a.input", "--autopilot"},
                                                       {"--screenshots", "0"},
                                                       {"--screenshots", "3"},  // spread over what?
                                                       {"--screenshots", "3x", "--frames", "9"},
                                                       {"--bogus"}};
    // The failure message names the flag and its first value. Rows such as {"--frames"} have one
    // element, hence the size check before args[1] is read.
    for (auto& args : bad)
        EXPECT_NE(parseOptions(args).error, "") << args[0] << " '" << (args.size() > 1 ? args[1] : "") << "'";
}

// The word after --autopilot is its mode unless it is another flag. A bare --autopilot is
// therefore valid and leaves the mode empty, while an explicit empty string or an unknown mode is
// refused in the table above.
TEST(Options, AutopilotTakesAnOptionalMode) {
    struct Case {
        std::vector<std::string> args;
        std::string mode;
    };
    // The second row matters most: --headless must not be swallowed as a mode, which would end in
    // an error.
    const Case cases[] = {{{"--autopilot"}, ""},
                          {{"--autopilot", "--headless"}, ""},
                          {{"--autopilot", "taxi"}, "taxi"},
                          {{"--autopilot", "crime", "--headless"}, "crime"}};
    for (const Case& c : cases) {
        auto r = parseOptions(c.args);
        // Stops at the first refused row, since the mode of a failed parse means nothing.
        ASSERT_EQ(r.error, "") << c.args.size();
        EXPECT_TRUE(r.options.autopilot);
        EXPECT_EQ(r.options.autopilotMode, c.mode);
    }
}

// These values lie on or near the limits and must pass, as partners to the refused ones above: 0
// frames is fine but -1 is not. The spellings count too, because ".5" has no leading digit and
// "1e-4" uses an exponent.
TEST(Options, AcceptsTheEdgesOfEachRange) {
    auto r = parseOptions({"--frames", "0", "--seconds", ".5", "--fixed-dt", "1e-4", "--no-save"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.frames, 0);
    EXPECT_DOUBLE_EQ(r.options.seconds, 0.5);
    EXPECT_FLOAT_EQ(r.options.fixedDt, 1e-4f);
    EXPECT_TRUE(r.options.noSave);
    // A step of 1 is still accepted, while the table above refuses 2.
    EXPECT_EQ(parseOptions({"--fixed-dt", "1"}).error, "");
    EXPECT_EQ(parseOptions({"--seconds", "0"}).error, "");
    // Smallest width and largest height in one go: 64 passes where 63 fails, and 8192 passes where
    // 9000 fails.
    EXPECT_EQ(parseOptions({"--window-size", "64x8192"}).error, "");
    // Without arguments noSave stays false, so the true value above came from the flag.
    EXPECT_FALSE(parseOptions({}).options.noSave);
}

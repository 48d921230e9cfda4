// Log levels: names on the command line, and debug lines that captures see but the default console
// level leaves out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Checks how level names are parsed and how the console level filters output without affecting
// captures. The second test logs the same debug line at two console levels and looks at what
// reached stdout each time.
TEST(Log, LevelNames) {
    struct Case {
        const char* text;
        bool ok;
        LogLevel level;
    } cases[] = {
        {"debug", true, LogLevel::Debug},  {"info", true, LogLevel::Info},
        {"warn", true, LogLevel::Warning}, {"warning", true, LogLevel::Warning},
        {"error", true, LogLevel::Error},  {"off", true, LogLevel::Off},
        {"DEBUG", false, LogLevel::Info},  {"", false, LogLevel::Info},
    };
    for (const Case& c : cases) {
        // Starts at Info, which is also what the refused rows expect, so a failed parse must not
        // write another level.
        LogLevel out = LogLevel::Info;
        EXPECT_EQ(log::parseLevel(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.level) << c.text;
    }
}

TEST(Log, DebugLinesAreCapturedButNotPrintedByDefault) {
    // The rest relies on the default level, so stop at once if something earlier changed it.
    ASSERT_EQ(log::consoleLevel(), LogLevel::Info);
    LogCapture cap;
    testing::internal::CaptureStdout();
    log::debug("CarX: Overtake done");
    log::info("SaveManager: Saved");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("Overtake"), std::string::npos);
    EXPECT_NE(printed.find("SaveManager: Saved"), std::string::npos);
    ASSERT_EQ(cap.entries().size(), 2u);
    EXPECT_EQ(cap.entries()[0].level, LogLevel::Debug);

    log::setConsoleLevel(LogLevel::Debug);
    testing::internal::CaptureStdout();
    log::debug("CarX: Overtake done");
    printed = testing::internal::GetCapturedStdout();
    // The console level outlives this test, so it is put back to the default that other tests may
    // expect.
    log::setConsoleLevel(LogLevel::Info);
    EXPECT_NE(printed.find("[debug] CarX: Overtake done"), std::string::npos);
}

}  // namespace
}  // namespace eng

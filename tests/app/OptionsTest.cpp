// The command line: accepted forms and rejected values.
#include <gtest/gtest.h>

#include "app/Options.h"

using taxi::parseOptions;

TEST(Options, ParsesEveryFlag) {
    auto r = parseOptions({"--headless", "--frames", "120", "--fixed-dt", "0.02", "--seed", "7", "--data-dir",
                           "/tmp/d", "--scene", "Gameplay", "--screenshot", "a.png", "--log-level", "warning",
                           "--seconds", "2.5"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_FLOAT_EQ(r.options.fixedDt, 0.02f);
    EXPECT_EQ(r.options.seed, 7u);
    EXPECT_TRUE(r.options.seedGiven);
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
    EXPECT_EQ(r.options.scene, "Gameplay");
    EXPECT_EQ(r.options.screenshot, "a.png");
    EXPECT_DOUBLE_EQ(r.options.seconds, 2.5);
}

TEST(Options, RejectsBadValues) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},          {"--frames", "-1"}, {"--frames", "12x"},     {"--fixed-dt", "0"},
        {"--fixed-dt", "nan"}, {"--seed", "abc"},  {"--log-level", "loud"}, {"--bogus"},
        {"--seconds", "inf"}};
    for (auto& args : bad) EXPECT_NE(parseOptions(args).error, "") << args[0];
}

// Number formats and composite formatting used by interface and debug texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Format.h"

namespace {

// Pins the exact text that number formatting produces, from grouped whole numbers up to composite
// strings with several arguments. The early tests call formatN0 directly; the later ones go
// through format, where a placeholder names an argument by index and may add a width or a format
// specifier. Expected strings are compared whole, so a change in rounding, sign, padding or
// fallback shows up as a text difference.
TEST(Format, N0GroupsThousandsAndKeepsSign) {
    struct Case {
        // Must be 64 bits wide: the table ends with the smallest int64_t, whose magnitude does not
        // fit the positive side of the type, so a formatter that simply negated it would overflow.
        int64_t v;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {999, "999"},
                 {1000, "1,000"},
                 {12345, "12,345"},
                 {-12345, "-12,345"},
                 {-999, "-999"},
                 {1000000, "1,000,000"},
                 {2147483647, "2,147,483,647"},
                 {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"}};
    for (auto& c : cases) EXPECT_EQ(eng::formatN0(c.v), c.text) << c.v;
}

TEST(Format, N0OfFloatsRoundsHalfAwayFromZeroAndDropsNegativeZero) {
    EXPECT_EQ(eng::formatN0(1234.5f), "1,235");
    EXPECT_EQ(eng::formatN0(2.5f), "3");
    EXPECT_EQ(eng::formatN0(-2.5f), "-3");
    // Rounding comes before grouping: 999.5 becomes 1000 and only then gains its separator.
    EXPECT_EQ(eng::formatN0(999.5f), "1,000");
    EXPECT_EQ(eng::formatN0(-0.4f), "0");
    EXPECT_EQ(eng::formatN0(-0.0f), "0");
}

TEST(Format, FixedUsesExactBinaryValue) {
    // 0.125 is exact: a true tie, away from zero. 1.005 is stored just below, so it rounds down.
    EXPECT_EQ(eng::format("{0:F2}", 0.125f), "0.13");
    EXPECT_EQ(eng::format("{0:F2}", 1.005), "1.00");
    // 2.25 is exact in binary, so this is a true tie; half-to-even would give 2.2.
    EXPECT_EQ(eng::format("{0:F1}", 2.25f), "2.3");
    EXPECT_EQ(eng::format("{0:F1}", 0.05f), "0.1");  // 0.0500000007...
    EXPECT_EQ(eng::format("{0:F0}", 99.5f), "100");
    EXPECT_EQ(eng::format("{0:F0}", -0.3f), "0");
    EXPECT_EQ(eng::format("{0:F3}", -1.0f), "-1.000");
    // The float nearest to 1e20 is 100000002004087734272, and its digits are written out in full,
    // with no exponent.
    EXPECT_EQ(eng::format("{0:F1}", 1e20f), "100000002004087734272.0");
    EXPECT_EQ(eng::format("{0:F2}", 12), "12.00");
    EXPECT_EQ(eng::format("{0:F2}", std::nanf("")), "NaN");
    EXPECT_EQ(eng::format("{0:F0}", -std::numeric_limits<float>::infinity()), "-Infinity");
    EXPECT_EQ(eng::format("{0:N2}", 1234567.891), "1,234,567.89");
}

TEST(Format, IntegerPaddingAndHex) {
    EXPECT_EQ(eng::format("{0:D2}:{1:D2}:{2:D2}", 5, 0, 59), "05:00:59");
    EXPECT_EQ(eng::format("{0:D2}", 123), "123");
    // The width counts digits only, so -7 takes two zeros and the sign comes on top.
    EXPECT_EQ(eng::format("{0:D3}", -7), "-007");
    // An integer format given a float rounds it first: 4.6 becomes 5, then is padded to 05.
    EXPECT_EQ(eng::format("{0:D2}", 4.6f), "05");
    EXPECT_EQ(eng::format("{0:X2}|{0:x}", 255), "FF|ff");
}

TEST(Format, PlainFormsOfEachArgumentKind) {
    EXPECT_EQ(eng::format("{0}", 0.1f), "0.1");
    EXPECT_EQ(eng::format("{0}", 3.0f), "3");
    EXPECT_EQ(eng::format("{0}", 2.5f), "2.5");
    // Without a specifier, small values switch to an exponent between 0.0001, which stays plain,
    // and 0.00001.
    EXPECT_EQ(eng::format("{0}", -0.00001f), "-1E-05");
    EXPECT_EQ(eng::format("{0}", 0.0001f), "0.0001");
    EXPECT_EQ(eng::format("{0}", 1e20f), "1E+20");
    EXPECT_EQ(eng::format("{0}", 123456.0f), "123456");
    EXPECT_EQ(eng::format("{0}", 0.0f), "0");
    EXPECT_EQ(eng::format("{0}|{1}", true, false), "True|False");
    EXPECT_EQ(eng::format("{0}", std::string("سلام")), "سلام");
    EXPECT_EQ(eng::format("{0}", 'x'), "x");
    EXPECT_EQ(eng::format("{0}", -42L), "-42");
}

TEST(Format, CompositeTextsOfTheGame) {
    EXPECT_EQ(eng::format("CHASE | GoalNode {0} | Route {1}/{2} | Boost {3:F2}", 12, 3, 10, 1.5f),
              "CHASE | GoalNode 12 | Route 3/10 | Boost 1.50");
    EXPECT_EQ(eng::format("تحویل [{0}]! فاصله: {1:F0}m | تصادف: {2}", "VIP", 812.6f, 0),
              "تحویل [VIP]! فاصله: 813m | تصادف: 0");
    EXPECT_EQ(eng::format("پیاده شدی! {0} ثانیه فرصت داری", 5.0f), "پیاده شدی! 5 ثانیه فرصت داری");
    // Arguments may be used out of order and more than once.
    EXPECT_EQ(eng::format("{1}{0}{1}", "a", "b"), "bab");
    EXPECT_EQ(eng::format("no placeholders"), "no placeholders");
}

TEST(Format, BracesWidthAndBadPlaceholders) {
    // Doubled braces stand for literal ones, so the middle pair is still a placeholder: "{{",
    // "{0}", "}}" gives {1}.
    EXPECT_EQ(eng::format("{{{0}}}", 1), "{1}");
    EXPECT_EQ(eng::format("[{0,5}]", 42), "[   42]");
    EXPECT_EQ(eng::format("[{0,-5}]", "ab"), "[ab   ]");
    EXPECT_EQ(eng::format("[{0,3}]", "سل"), "[ سل]");  // width counts letters, not bytes
    // Missing or malformed placeholders stay visible instead of failing.
    EXPECT_EQ(eng::format("{1}", 5), "{1}");
    EXPECT_EQ(eng::format("{x} {-1} {0", 5), "{x} {-1} {0");
    // An unknown specifier falls back to the plain form, unlike a bad index, which leaves the
    // placeholder in the text.
    EXPECT_EQ(eng::format("{0:Q7}", 5), "5");
    EXPECT_EQ(eng::format("a}b", 5), "a}b");
}

}  // namespace

// Local dates: parsing, formatting, calendar arithmetic and the overridable clock.
#include <gtest/gtest.h>

#include "engine/core/LocalDate.h"

namespace {

using eng::LocalClock;
using eng::LocalDate;
using eng::LocalDateTime;

// Runs text through the date and moment parsers and back, then checks arithmetic that crosses
// months, years, leap days and the epoch. Parsing yields an optional, empty for text that is
// refused, and toString gives the canonical form that the tables compare against. The last test
// replaces the process clock inside a scope and checks that the system clock is back once the
// scope ends.
TEST(LocalDate, ParsesOnlyRealCalendarDays) {
    struct Case {
        const char* text;
        bool ok;
        const char* back;
    } cases[] = {
        {"2024-02-29", true, "2024-02-29"},
        {"2023-02-29", false, ""},
        {"1900-02-29", false, ""},
        {"2000-02-29", true, "2000-02-29"},
        {"2024-13-01", false, ""},
        {"2024-00-10", false, ""},
        {"2024-04-31", false, ""},
        {"0000-01-01", false, ""},
        {"2024-1-05", false, ""},
        {"20240105", false, ""},
        {"", false, ""},
        {"garbage!!!", false, ""},
        {" 2024-01-05 ", true, "2024-01-05"},
        {"2024-01-05 13:14:15", true, "2024-01-05"},  // a moment gives its day
        {"2024-01-05x", false, ""},
    };
    for (auto& c : cases) {
        auto d = LocalDate::parse(c.text);
        // A wrong verdict ends the test here; the text is compared only for rows that parsed, so
        // refused rows leave back empty.
        ASSERT_EQ(d.has_value(), c.ok) << c.text;
        if (d) {
            EXPECT_EQ(d->toString(), c.back) << c.text;
        }
    }
}

TEST(LocalDate, ParsesMoments) {
    struct Case {
        const char* text;
        bool ok;
        const char* back;
    } cases[] = {
        {"2024-01-05 13:14:15", true, "2024-01-05 13:14:15"},
        {"2024-01-05T00:00:09", true, "2024-01-05 00:00:09"},
        {"2024-01-05 13:14", true, "2024-01-05 13:14:00"},
        {"2024-01-05", true, "2024-01-05 00:00:00"},
        {"2024-01-05 24:00:00", false, ""},
        {"2024-01-05 23:60:00", false, ""},
        {"2024-01-05 23:59:60", false, ""},
        {"2024-01-05 1:02:03", false, ""},
        {"2024-01-05 10:00:00.5", false, ""},
    };
    for (auto& c : cases) {
        // A T separator, missing seconds and a missing time are accepted, and toString writes them
        // all in one form with a space and full seconds. Hour 24 and second 60 are refused rather
        // than carried over.
        auto t = LocalDateTime::parse(c.text);
        ASSERT_EQ(t.has_value(), c.ok) << c.text;
        if (t) {
            EXPECT_EQ(t->toString(), c.back) << c.text;
        }
    }
}

TEST(LocalDate, DayArithmeticAcrossMonthsYearsAndLeapDays) {
    auto d = *LocalDate::parse("2024-02-28");
    EXPECT_EQ(d.addDays(1).toString(), "2024-02-29");
    EXPECT_EQ(d.addDays(2).toString(), "2024-03-01");
    EXPECT_EQ(LocalDate::parse("2023-12-31")->addDays(1).toString(), "2024-01-01");
    // The span holds 29 February 2024, hence 366 days; swapping the two dates only flips the sign.
    EXPECT_EQ(LocalDate::parse("2024-03-01")->daysSince(*LocalDate::parse("2023-03-01")), 366);
    EXPECT_EQ(LocalDate::parse("2023-03-01")->daysSince(*LocalDate::parse("2024-03-01")), -366);
    EXPECT_EQ(LocalDate::parse("1970-01-01")->dayNumber(), 0);
    // Day numbers count from 1970-01-01 and go negative before it, so a conversion that truncates
    // toward zero would go wrong here.
    EXPECT_EQ(LocalDate::parse("1969-12-31")->dayNumber(), -1);
    EXPECT_EQ(LocalDate::fromDayNumber(-1).toString(), "1969-12-31");
    // Weekdays run from 0 for Sunday to 6 for Saturday; the epoch was a Thursday, so 4. The next
    // line checks the same for a day with a negative number.
    EXPECT_EQ(LocalDate::parse("1970-01-01")->dayOfWeek(), 4);
    EXPECT_EQ(LocalDate::parse("1969-12-28")->dayOfWeek(), 0);
    EXPECT_EQ(LocalDate::parse("2024-06-15")->dayOfWeek(), 6);
    EXPECT_LT(*LocalDate::parse("2024-01-31"), *LocalDate::parse("2024-02-01"));
}

TEST(LocalDate, MomentArithmeticAndMidnight) {
    auto t = *LocalDateTime::parse("2024-12-31 23:59:59");
    EXPECT_EQ(t.addSeconds(1).toString(), "2025-01-01 00:00:00");
    EXPECT_EQ(t.secondsUntilMidnight(), 1);
    // Exactly at midnight the answer is a whole day, not 0: the count goes to the next midnight.
    EXPECT_EQ(t.addSeconds(1).secondsUntilMidnight(), 86400);
    EXPECT_EQ(t.addSeconds(-86400).toString(), "2024-12-30 23:59:59");
    auto a = *LocalDateTime::parse("2024-03-01 06:00:00");
    auto b = *LocalDateTime::parse("2024-02-29 06:00:01");
    // One day is 86400 seconds, less the one second by which b is later in its day. 29 February
    // lies between, so a leap day is crossed too.
    EXPECT_EQ(a.secondsSince(b), 86399);
    EXPECT_EQ(LocalDateTime::fromSecondsSinceEpoch(-1).toString(), "1969-12-31 23:59:59");
}

TEST(LocalDate, FixedClockAdvancesOnlyWhenTold) {
    {
        eng::ScopedLocalClock fixed(LocalDateTime::make(2024, 3, 9, 23, 59, 59));
        EXPECT_TRUE(LocalClock::isOverridden());
        EXPECT_EQ(LocalClock::nowText(), "2024-03-09 23:59:59");
        // Read twice on purpose: asking for the time must not move a fixed clock.
        EXPECT_EQ(LocalClock::nowText(), "2024-03-09 23:59:59");
        LocalClock::advanceFixed(1);
        EXPECT_EQ(LocalClock::todayText(), "2024-03-10");
        // A source set inside the scope takes over from the fixed time, and leaving the scope must
        // clear it as well.
        LocalClock::setSource([] { return LocalDateTime::make(2001, 2, 3, 4, 5, 6); });
        EXPECT_EQ(LocalClock::nowText(), "2001-02-03 04:05:06");
    }
    EXPECT_FALSE(LocalClock::isOverridden());
    // The system clock gives a well-formed moment that reads back the same.
    std::string now = LocalClock::nowText();
    auto parsed = LocalDateTime::parse(now);
    ASSERT_TRUE(parsed.has_value()) << now;
    EXPECT_EQ(parsed->toString(), now);
}

}  // namespace

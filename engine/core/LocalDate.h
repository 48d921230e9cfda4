// Local calendar dates and wall-clock moments, written "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss".
// LocalClock::now() is the only place the game reads the wall clock; tests fix it:
//   eng::LocalClock::setFixed(*eng::LocalDateTime::parse("2024-03-09 23:59:59"));
//   eng::LocalClock::advanceFixed(1);   // now 2024-03-10 00:00:00
//   eng::LocalClock::useSystem();
// Differences are in wall-clock terms (a day is 86,400 s), the way players read a calendar and a
// clock; daylight-saving shifts are not counted.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct LocalDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31

    // "yyyy-MM-dd"; also accepts a date followed by a time ("yyyy-MM-dd HH:mm:ss", 'T' allowed)
    // and keeps the date. Years 1..9999, real calendar days only.
    static std::optional<LocalDate> parse(std::string_view text);
    static bool isValid(int year, int month, int day);
    static int daysInMonth(int year, int month);

    std::string toString() const;  // "yyyy-MM-dd"
    // Days since 1970-01-01 (negative before).
    int64_t dayNumber() const;
    static LocalDate fromDayNumber(int64_t days);
    LocalDate addDays(int64_t days) const { return fromDayNumber(dayNumber() + days); }
    // this − other, in whole days.
    int64_t daysSince(const LocalDate& other) const { return dayNumber() - other.dayNumber(); }
    // 0 = Sunday .. 6 = Saturday.
    int dayOfWeek() const;

    auto operator<=>(const LocalDate&) const = default;
};

struct LocalDateTime {
    LocalDate date;
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59

    // "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm" or a bare date (midnight).
    static std::optional<LocalDateTime> parse(std::string_view text);
    static LocalDateTime make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);

    std::string toString() const;  // "yyyy-MM-dd HH:mm:ss"
    // Wall-clock seconds since 1970-01-01 00:00:00.
    int64_t secondsSinceEpoch() const;
    static LocalDateTime fromSecondsSinceEpoch(int64_t s);
    LocalDateTime addSeconds(int64_t s) const { return fromSecondsSinceEpoch(secondsSinceEpoch() + s); }
    // this − other, in seconds.
    int64_t secondsSince(const LocalDateTime& other) const {
        return secondsSinceEpoch() - other.secondsSinceEpoch();
    }
    int secondOfDay() const { return hour * 3600 + minute * 60 + second; }
    // Seconds from this moment to the next local midnight (86,400 at midnight itself).
    int secondsUntilMidnight() const { return 86400 - secondOfDay(); }

    auto operator<=>(const LocalDateTime&) const = default;
};

class LocalClock {
public:
    static LocalDateTime now();
    static LocalDate today() { return now().date; }
    // "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" of now.
    static std::string todayText() { return today().toString(); }
    static std::string nowText() { return now().toString(); }

    // Test control: a fixed moment, moved only by advanceFixed.
    static void setFixed(const LocalDateTime& t);
    static void advanceFixed(int64_t seconds);
    // Any other source of "now" (e.g. a scripted clock).
    static void setSource(std::function<LocalDateTime()> source);
    // Back to the system's wall clock in the local time zone.
    static void useSystem();
    static bool isOverridden();
};

// Fixes the clock for one scope (a test) and restores the system clock afterwards.
class ScopedLocalClock {
public:
    explicit ScopedLocalClock(const LocalDateTime& t) { LocalClock::setFixed(t); }
    ~ScopedLocalClock() { LocalClock::useSystem(); }
    ScopedLocalClock(const ScopedLocalClock&) = delete;
    ScopedLocalClock& operator=(const ScopedLocalClock&) = delete;
};

}  // namespace eng

// Civil-calendar arithmetic, parsing and formatting of local dates, and the overridable clock.
#include "engine/core/LocalDate.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace eng {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's civil algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the previous one and a leap
    // day falls at the year's end.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down; yoe then
    // stays within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March 1 is day 0. The factor 153/5 is the average of 30.6 days over the five-month pattern
    // 31, 30, 31, 30, 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01, era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, using the same March-based years. The resulting year is not
// checked against 1..9999.
LocalDate civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days so that 365 divides evenly. On the last day of an era, 146096 - 100
    // + 4 - 1 = 145999 gives year 399; without the final term it would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return LocalDate{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Rounds down where plain division truncates: -1 / 86400 is 0, but here it gives -1, the day
// before the epoch.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Reads exactly n digits at pos.
bool digits(std::string_view s, size_t pos, size_t n, int& out) {
    // Checked before reading, so callers may pass positions past the end. out is written only on
    // success.
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Looks at the first ten characters alone; the callers decide what may follow them.
std::optional<LocalDate> parseDatePrefix(std::string_view s) {
    LocalDate d;
    if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    if (!digits(s, 0, 4, d.year) || !digits(s, 5, 2, d.month) || !digits(s, 8, 2, d.day)) return std::nullopt;
    if (!LocalDate::isValid(d.year, d.month, d.day)) return std::nullopt;
    return d;
}

// Function-local statics are built on first use, so the clock also works when called during static
// initialization.
std::function<LocalDateTime()>& source() {
    static std::function<LocalDateTime()> s;
    return s;
}
std::optional<LocalDateTime>& fixedNow() {
    static std::optional<LocalDateTime> f;
    return f;
}

LocalDateTime systemNow() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // If the conversion fails, the result is the default moment, 1970-01-01 00:00:00.
    if (!localtime_r(&t, &tm)) return LocalDateTime{};
    // tm counts years from 1900 and months from 0. Its seconds may reach 60 for a leap second,
    // which is held at 59 to keep the field in range.
    return LocalDateTime::make(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                               tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

}  // namespace

bool LocalDate::isValid(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

int LocalDate::daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index; the 0 also makes isValid reject such a month whatever the day.
    if (month < 1 || month > 12) return 0;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::optional<LocalDate> LocalDate::parse(std::string_view text) {
    std::string_view s = trim(text);
    // Longer text must pass the full date-and-time parse, so "2024-03-09x" and "2024-03-09 25:00"
    // are rejected rather than cut to their date.
    if (s.size() == 10) return parseDatePrefix(s);
    if (auto dt = LocalDateTime::parse(s)) return dt->date;
    return std::nullopt;
}

std::string LocalDate::toString() const {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%04d-%02d-%02d", year, month, day);
    return buf;
}

int64_t LocalDate::dayNumber() const {
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

LocalDate LocalDate::fromDayNumber(int64_t days) { return civilFromDays(days); }

int LocalDate::dayOfWeek() const {
    // 1970-01-01 was a Thursday.
    int64_t w = (dayNumber() + 4) % 7;
    // The remainder is negative for early dates: 1969-12-27 is day -5, so w is -1 and becomes 6, a
    // Saturday.
    return static_cast<int>(w < 0 ? w + 7 : w);
}

std::optional<LocalDateTime> LocalDateTime::parse(std::string_view text) {
    std::string_view s = trim(text);
    auto d = parseDatePrefix(s);
    if (!d) return std::nullopt;
    LocalDateTime t;
    t.date = *d;
    // Must come before s[10] is read, since a bare date ends there.
    if (s.size() == 10) return t;
    if (s[10] != ' ' && s[10] != 'T') return std::nullopt;
    if (!digits(s, 11, 2, t.hour) || s.size() < 16 || s[13] != ':' || !digits(s, 14, 2, t.minute))
        return std::nullopt;
    if (s.size() == 16) {
        // seconds left out
    } else if (s.size() == 19 && s[16] == ':' && digits(s, 17, 2, t.second)) {
    } else {
        return std::nullopt;
    }
    // Two digits can read up to 99, so the ranges are checked here; "24:00" is refused.
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}

// Stores the fields as given, without validation.
LocalDateTime LocalDateTime::make(int y, int mo, int d, int h, int mi, int s) {
    LocalDateTime t;
    t.date = LocalDate{y, mo, d};
    t.hour = h;
    t.minute = mi;
    t.second = s;
    return t;
}

std::string LocalDateTime::toString() const {
    char buf[48];
    std::snprintf(buf, sizeof(buf), "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day, hour,
                  minute, second);
    return buf;
}

int64_t LocalDateTime::secondsSinceEpoch() const { return date.dayNumber() * 86400 + secondOfDay(); }

LocalDateTime LocalDateTime::fromSecondsSinceEpoch(int64_t s) {
    // Rounding down keeps rest within 0..86399 before the epoch too: -1 gives day -1 and rest
    // 86399, or 1969-12-31 23:59:59.
    int64_t days = floorDiv(s, 86400);
    int64_t rest = s - days * 86400;
    LocalDateTime t;
    t.date = LocalDate::fromDayNumber(days);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

// A fixed moment wins over a source, and a source over the system clock. setFixed and setSource
// each clear the other's setting, so at most one is in force.
LocalDateTime LocalClock::now() {
    if (fixedNow()) return *fixedNow();
    if (source()) return source()();
    return systemNow();
}

void LocalClock::setFixed(const LocalDateTime& t) {
    source() = nullptr;
    fixedNow() = t;
}

void LocalClock::advanceFixed(int64_t seconds) {
    // Does nothing unless a fixed moment is set.
    if (fixedNow()) fixedNow() = fixedNow()->addSeconds(seconds);
}

void LocalClock::setSource(std::function<LocalDateTime()> s) {
    fixedNow().reset();
    // An empty function counts as no source, so now() falls back to the system clock.
    source() = std::move(s);
}

void LocalClock::useSystem() {
    fixedNow().reset();
    source() = nullptr;
}

bool LocalClock::isOverridden() { return fixedNow().has_value() || static_cast<bool>(source()); }

}  // namespace eng

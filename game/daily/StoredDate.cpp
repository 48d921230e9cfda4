/*
 * Turns the record's date texts into optional values and formats waiting times. Both readers
 * return no value for an empty text and for an unreadable one, but only the unreadable one is
 * logged, since empty is the normal state before a first reward.
 */
#include "game/daily/StoredDate.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace taxi {

namespace {

void warnUnreadable(const std::string& text, std::string_view owner, std::string_view field) {
    eng::log::warning(std::string(owner) + ": " + std::string(field) + " '" + text +
                      "' is not a date; treated as never");
}

}  // namespace

std::optional<eng::LocalDate> StoredDate::day(const std::string& text, std::string_view owner,
                                              std::string_view field) {
    if (text.empty()) return std::nullopt;
    auto d = eng::LocalDate::parse(text);
    if (!d) warnUnreadable(text, owner, field);
    return d;
}

std::optional<eng::LocalDateTime> StoredDate::moment(const std::string& text, std::string_view owner,
                                                     std::string_view field) {
    if (text.empty()) return std::nullopt;
    auto t = eng::LocalDateTime::parse(text);
    if (!t) warnUnreadable(text, owner, field);
    return t;
}

// 3725 gives 01:02:05. Hours are not wrapped into days, so a full day's wait reads 24:00:00.
std::string StoredDate::countdown(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    return eng::format("{0:D2}:{1:D2}:{2:D2}", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

}  // namespace taxi

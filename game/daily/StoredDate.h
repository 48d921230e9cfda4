// Reading the dates the daily managers keep in the record. An empty text means "never"; a text that
// does not parse is also "never", with a warning naming the owner and the field, so a damaged save
// costs at most one extra reward and never a crash.
//   auto last = StoredDate::day(d.lastLoginRewardDate, "DailyLoginManager", "lastLoginRewardDate");
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/LocalDate.h"

namespace taxi {

class StoredDate {
public:
    // "yyyy-MM-dd".
    static std::optional<eng::LocalDate> day(const std::string& text, std::string_view owner,
                                             std::string_view field);
    // "yyyy-MM-dd HH:mm:ss".
    static std::optional<eng::LocalDateTime> moment(const std::string& text, std::string_view owner,
                                                    std::string_view field);
    // "{0:D2}:{1:D2}:{2:D2}" of whole hours, minutes and seconds (negative counts as zero).
    static std::string countdown(int64_t seconds);
};

}  // namespace taxi

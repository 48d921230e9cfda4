// The stored form of the progress record, save.json: one UTF-8 JSON object, pretty printed with
// four-space indents, the 36 members in record order, ints as integers, floats in their shortest
// form with a decimal point ("1.0", "0.1"), strings escaped, dailyMissions nested.
// Reading takes members by key: missing or null members keep their fresh values, unknown members
// are ignored, and a member of the wrong type or out of range keeps its fresh value and is named in
// the report. A text that is no JSON object (bad JSON, broken UTF-8, nesting deeper than a record
// can have) throws, so the caller can fall back to the backup.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/progress/GameData.h"

namespace taxi {

class GameDataJson {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // What a read took and what it had to leave at the fresh value.
    struct Report {
        int membersTaken = 0;               // members of the record read from the text
        std::vector<std::string> warnings;  // "coins: expected an integer, got string"
    };

    static std::string Write(const GameData& data);
    // No record for an empty (or blank) text or a bare null; throws Error on anything unreadable.
    static std::optional<GameData> Read(std::string_view text, Report* report = nullptr);
    // text with every byte sequence that is not UTF-8 replaced by U+FFFD.
    static std::string ValidUtf8(std::string_view text);
};

}  // namespace taxi

// The checks every request passes before it reaches storage: JSON shape, device id, name, score,
// level and limit. Each failure names itself in a short machine-readable error text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace lbserver {

struct SubmitRequest {
    std::string deviceId;
    int64_t score = 0;
    std::string name;
    int32_t level = 0;
};

struct CheckError {
    std::string error;  // e.g. "invalid_name"
};

struct Limits {
    static constexpr size_t kMinDeviceIdLength = 8;
    static constexpr size_t kMaxDeviceIdLength = 64;
    static constexpr size_t kMaxNameCharacters = 32;
    // Redis keeps scores as doubles: every integer up to 2^53 - 1 is stored exactly.
    static constexpr int64_t kMaxScore = (int64_t{1} << 53) - 1;
    static constexpr int32_t kMaxLevel = 1000000;
    static constexpr int kMaxTopLimit = 500;
    static constexpr int kDefaultTopLimit = 100;
    // Deeper nesting than a submit body needs is refused before parsing.
    static constexpr int kMaxJsonDepth = 4;
};

// Letters, digits, '-' and '_', within the length limits.
bool validDeviceId(std::string_view id);
// Well-formed UTF-8 of 1..kMaxNameCharacters code points with no control characters.
bool validName(std::string_view name);
// Deepest nesting of arrays and objects in a JSON text (strings skipped).
int jsonNestingDepth(std::string_view text);

std::variant<SubmitRequest, CheckError> parseSubmit(std::string_view body);
// The limit query value; empty text means the default.
std::variant<int, CheckError> parseLimit(std::string_view text);

}  // namespace lbserver

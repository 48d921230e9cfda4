/*
 * Turns untrusted request text into checked values or a short error code. parseSubmit bounds the
 * nesting, parses the JSON without exceptions, then checks device id, score, name and level in
 * that order, so a body with several faults reports the first one. parseLimit does the same for a
 * single number. The functions keep no state and can run on many threads at once.
 */
#include "server/RequestChecks.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace lbserver {

namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when it is not well-formed
// (overlong forms, surrogates and values past U+10FFFF included).
size_t decodeUtf8(std::string_view s, size_t i, char32_t& out) {
    // Needs i < s.size(). The lead byte gives the length and the smallest value that length may
    // hold; each further byte adds six bits. C3 A9 gives 3 << 6 | 0x29 = 0xE9, while C0 80 gives
    // 0, below 0x80, and is refused as overlong.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    size_t len = 0;
    char32_t min = 0;
    if (c < 0x80) {
        out = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, out = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, out = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, out = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        out = (out << 6) | (b(k) & 0x3F);
    }
    if (out < min || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF)) return 0;
    return len;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

bool validDeviceId(std::string_view id) {
    if (id.size() < Limits::kMinDeviceIdLength || id.size() > Limits::kMaxDeviceIdLength) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The limit counts code points, not bytes, so 32 four-byte characters, 128 bytes, still pass. An
// empty name fails at the end.
bool validName(std::string_view name) {
    size_t characters = 0;
    for (size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const size_t len = decodeUtf8(name, i, c);
        if (len == 0 || isControl(c)) return false;
        i += len;
        if (++characters > Limits::kMaxNameCharacters) return false;
    }
    return characters > 0;
}

// Brackets inside strings do not count, and an escaped quote does not end a string: {"a":"[["} has
// depth 1, {"a":[1]} has depth 2. Text with unbalanced brackets is left for the parser to reject.
int jsonNestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            deepest = std::max(deepest, ++depth);
        else if (c == '}' || c == ']')
            --depth;
    }
    return deepest;
}

std::variant<SubmitRequest, CheckError> parseSubmit(std::string_view body) {
    if (jsonNestingDepth(body) > Limits::kMaxJsonDepth) return CheckError{"invalid_json"};
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded()) return CheckError{"invalid_json"};
    if (!j.is_object()) return CheckError{"invalid_json"};

    SubmitRequest r;
    auto id = j.find("deviceId");
    if (id == j.end() || !id->is_string() || !validDeviceId(id->get_ref<const std::string&>()))
        return CheckError{"invalid_device_id"};
    r.deviceId = id->get<std::string>();

    auto score = j.find("score");
    if (score == j.end() || !score->is_number_integer()) return CheckError{"invalid_score"};
    // The parser stores non-negative integers as unsigned. The range is checked before the cast,
    // since a value above INT64_MAX would turn negative. A score written as 3.0 is a float and was
    // refused above.
    if (score->is_number_unsigned()) {
        if (score->get<uint64_t>() > static_cast<uint64_t>(Limits::kMaxScore))
            return CheckError{"invalid_score"};
        r.score = static_cast<int64_t>(score->get<uint64_t>());
    } else {
        r.score = score->get<int64_t>();
        if (r.score < 0 || r.score > Limits::kMaxScore) return CheckError{"invalid_score"};
    }

    auto name = j.find("name");
    if (name == j.end() || !name->is_string() || !validName(name->get_ref<const std::string&>()))
        return CheckError{"invalid_name"};
    r.name = name->get<std::string>();

    auto level = j.find("level");
    if (level == j.end() || !level->is_number_integer()) return CheckError{"invalid_level"};
    // Huge unsigned values are clamped to INT64_MAX rather than wrapped, so the range check below
    // still refuses them.
    const int64_t lv =
        level->is_number_unsigned()
            ? static_cast<int64_t>(std::min<uint64_t>(level->get<uint64_t>(), uint64_t{INT64_MAX}))
            : level->get<int64_t>();
    if (lv < 0 || lv > Limits::kMaxLevel) return CheckError{"invalid_level"};
    r.level = static_cast<int32_t>(lv);
    return r;
}

std::variant<int, CheckError> parseLimit(std::string_view text) {
    if (text.empty()) return Limits::kDefaultTopLimit;
    int v = 0;
    // from_chars accepts no leading space or plus sign and reports overflow in ec. Comparing end
    // with the end of the text refuses trailing characters, as in "10x".
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 1 || v > Limits::kMaxTopLimit)
        return CheckError{"invalid_limit"};
    return v;
}

}  // namespace lbserver

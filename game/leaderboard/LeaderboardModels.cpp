/*
 * Turns a score submission into JSON text and response bodies into typed records. Each
 * parseResponse first gets a JSON object from object(), then copies members one by one through the
 * read overloads, which write only when the member has the right type and, for integers, fits. An
 * empty result therefore means the body was not a JSON object; a server's refusal still parses and
 * shows in ok and error.
 */
#include "game/leaderboard/LeaderboardModels.h"

#include <nlohmann/json.hpp>

namespace taxi::Leaderboard {

namespace {

using nlohmann::json;

void read(const json& j, const char* key, bool& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_boolean()) out = it->get<bool>();
}
void read(const json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
}
template <class Int>
void read(const json& j, const char* key, Int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return;
    // The parser stores non-negative integers as unsigned, so each signedness has its own range
    // check before the cast. A level of 3000000000 is above the int32_t limit of 2147483647 and
    // leaves out unchanged. Numbers with a fraction part, even 5.0, were already turned away
    // above.
    if (it->is_number_unsigned()) {
        const uint64_t v = it->get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<Int>::max())) out = static_cast<Int>(v);
    } else {
        const int64_t v = it->get<int64_t>();
        if (v >= std::numeric_limits<Int>::min() && v <= std::numeric_limits<Int>::max())
            out = static_cast<Int>(v);
    }
}

std::optional<json> object(std::string_view body) {
    // The false turns exceptions off: malformed text comes back as a discarded value instead.
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

}  // namespace

std::string toJson(const SubmitSimpleRequest& r) {
    // ordered_json keeps the members in the order written here; plain json would sort them by key.
    nlohmann::ordered_json j{
        {"deviceId", r.deviceId}, {"score", r.score}, {"name", r.name}, {"level", r.level}};
    // Invalid UTF-8 in a string, such as a name cut in mid-character, is written as the
    // replacement character; the default handler would throw.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

template <>
std::optional<SubmitResponse> parseResponse<SubmitResponse>(std::string_view body) {
    auto j = object(body);
    if (!j) return std::nullopt;
    SubmitResponse r;
    read(*j, "ok", r.ok), read(*j, "updated", r.updated), read(*j, "score", r.score);
    read(*j, "name", r.name), read(*j, "level", r.level), read(*j, "error", r.error);
    return r;
}

template <>
std::optional<TopResponse> parseResponse<TopResponse>(std::string_view body) {
    auto j = object(body);
    if (!j) return std::nullopt;
    TopResponse r;
    read(*j, "ok", r.ok), read(*j, "error", r.error);
    auto rows = j->find("leaderboard");
    if (rows != j->end() && rows->is_array()) {
        // Made before the rows are read, so an empty array gives a present, empty list, distinct
        // from no list.
        r.leaderboard.emplace();
        for (const json& row : *rows) {
            if (!row.is_object()) continue;
            LeaderboardEntry e;
            read(row, "rank", e.rank), read(row, "name", e.name), read(row, "level", e.level);
            read(row, "score", e.score);
            r.leaderboard->push_back(std::move(e));
        }
    }
    return r;
}

template <>
std::optional<RankResponse> parseResponse<RankResponse>(std::string_view body) {
    auto j = object(body);
    if (!j) return std::nullopt;
    RankResponse r;
    read(*j, "ok", r.ok), read(*j, "rank", r.rank), read(*j, "name", r.name);
    read(*j, "level", r.level), read(*j, "score", r.score), read(*j, "error", r.error);
    return r;
}

}  // namespace taxi::Leaderboard

// The leaderboard's wire records. Responses are read leniently: members a record does not have
// are ignored, a missing or mistyped member keeps its default; a body that is not a JSON object
// does not parse.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taxi::Leaderboard {

struct SubmitSimpleRequest {
    std::string deviceId;
    int64_t score = 0;
    std::string name;
    int32_t level = 0;
};

struct SubmitResponse {
    bool ok = false;
    bool updated = false;
    int64_t score = 0;
    std::string name;
    int32_t level = 0;
    std::string error;
};

struct LeaderboardEntry {
    int32_t rank = 0;
    std::string name;
    int32_t level = 0;
    int64_t score = 0;
};

struct TopResponse {
    bool ok = false;
    std::optional<std::vector<LeaderboardEntry>> leaderboard;  // absent when the answer had none
    std::string error;
};

struct RankResponse {
    bool ok = false;
    int32_t rank = 0;
    std::string name;
    int32_t level = 0;
    int64_t score = 0;
    std::string error;
};

// {"deviceId","score","name","level"} in that order.
std::string toJson(const SubmitSimpleRequest& r);

template <class R>
std::optional<R> parseResponse(std::string_view body);
template <>
std::optional<SubmitResponse> parseResponse<SubmitResponse>(std::string_view body);
template <>
std::optional<TopResponse> parseResponse<TopResponse>(std::string_view body);
template <>
std::optional<RankResponse> parseResponse<RankResponse>(std::string_view body);

}  // namespace taxi::Leaderboard

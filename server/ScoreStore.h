// Where the leaderboard keeps each device's best score. Every backend ranks the same way: higher
// score first, equal scores by device id in descending byte order (the order Redis gives ties).
// Implementations are safe to call from many request threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lbserver {

struct StoredScore {
    int64_t score = 0;
    std::string name;
    int32_t level = 0;
};

struct SubmitOutcome {
    bool updated = false;  // the stored best score was replaced by the submitted one
    StoredScore stored;    // the row after the call
};

struct RankedScore {
    int32_t rank = 0;  // 1-based
    std::string deviceId;
    StoredScore row;
};

// The backend could not answer (database locked, disk full, Redis gone); the request gets a 503.
class StoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    // Keeps the higher of the stored and the submitted score; name and level always take the
    // submitted values so a renamed player shows under the new name.
    virtual SubmitOutcome submit(const std::string& deviceId, int64_t score, const std::string& name,
                                 int32_t level) = 0;
    // The best `limit` rows in rank order.
    virtual std::vector<RankedScore> top(int limit) = 0;
    // The device's row and rank, read together; nothing when the device never submitted.
    virtual std::optional<RankedScore> rank(const std::string& deviceId) = 0;
    // A short description for the start-up line ("sqlite /path/file.db").
    virtual std::string describe() const = 0;
};

}  // namespace lbserver

// Best scores in one SQLite file in WAL mode: writes go through one connection in immediate
// transactions, reads through a small pool of connections so they never wait for a write.
// Every statement is prepared once with bound parameters.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/ScoreStore.h"

struct sqlite3;

namespace lbserver {

class SqliteScoreStore : public ScoreStore {
public:
    // Opens (creating when missing) the file; throws StoreUnavailable when it cannot.
    SqliteScoreStore(const std::string& path, int readConnections);
    ~SqliteScoreStore() override;

    SubmitOutcome submit(const std::string& deviceId, int64_t score, const std::string& name,
                         int32_t level) override;
    std::vector<RankedScore> top(int limit) override;
    std::optional<RankedScore> rank(const std::string& deviceId) override;
    std::string describe() const override { return "sqlite " + path_; }

private:
    struct Connection;
    std::unique_ptr<Connection> open(bool writer);
    std::unique_ptr<Connection> takeReader();
    void giveBackReader(std::unique_ptr<Connection> c);

    std::string path_;
    std::mutex writeMutex_;
    std::unique_ptr<Connection> writer_;
    std::mutex readMutex_;
    std::condition_variable readerFree_;
    std::vector<std::unique_ptr<Connection>> readers_;
};

}  // namespace lbserver

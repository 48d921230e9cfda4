// Best scores in one SQLite file in WAL mode. Submits queue for one writer thread, which commits
// whatever has queued up in one immediate transaction (group commit, in arrival order); reads go
// through a small pool of connections and never wait for a write; a background thread
// checkpoints the WAL. Every statement is prepared once with bound parameters.
#pragma once

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
    void checkpointLoop();
    struct PendingSubmit {
        std::string deviceId;
        int64_t score;
        std::string name;
        int32_t level;
        std::promise<SubmitOutcome> result;
    };
    void writeLoop();
    void writeBatch(std::vector<PendingSubmit>& batch);

    std::string path_;
    std::unique_ptr<Connection> writer_;  // used by the writer thread only
    std::mutex queueMutex_;
    std::condition_variable queueWake_;
    std::vector<PendingSubmit> queue_;
    bool stoppingWriter_ = false;
    std::thread writerThread_;
    std::mutex readMutex_;
    std::condition_variable readerFree_;
    std::vector<std::unique_ptr<Connection>> readers_;
    std::unique_ptr<Connection> checkpointer_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::thread checkpointThread_;
};

}  // namespace lbserver

// Best scores in Redis, for several server processes behind one load balancer: a sorted set of
// device ids by best score (ZADD GT keeps the best) and one hash per device with name and level.
// Each operation is one Lua script, so the rank and the row it returns come from the same moment.
// Connections come from a small pool and are opened again after a failure.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "server/ScoreStore.h"

struct redisContext;
struct redisReply;

namespace lbserver {

struct RedisSettings {
    std::string host = "127.0.0.1";
    int port = 6379;
    std::string keyPrefix = "taxi:lb:";
    std::string password;  // from the environment, never from the command line
    int connections = 8;
};

class RedisScoreStore : public ScoreStore {
public:
    // Connects once to check the server; throws StoreUnavailable when it cannot.
    explicit RedisScoreStore(const RedisSettings& settings);
    ~RedisScoreStore() override;

    SubmitOutcome submit(const std::string& deviceId, int64_t score, const std::string& name,
                         int32_t level) override;
    std::vector<RankedScore> top(int limit) override;
    std::optional<RankedScore> rank(const std::string& deviceId) override;
    std::string describe() const override;

private:
    struct ReplyDeleter {
        void operator()(redisReply* r) const;
    };
    using Reply = std::unique_ptr<redisReply, ReplyDeleter>;
    redisContext* connect();
    redisContext* take();
    void giveBack(redisContext* c, bool healthy);
    // A Lua script and the digest Redis knows it by (empty until loaded).
    struct Script {
        const char* source;
        std::string digest;
    };
    // Runs a script by its digest, loading it first when Redis does not know it yet.
    Reply run(Script& script, const std::vector<std::string>& keys, const std::vector<std::string>& args);

    RedisSettings settings_;
    std::string scoresKey_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<redisContext*> idle_;
    int open_ = 0;
    std::mutex scriptMutex_;
    Script submit_, top_, rank_;
};

}  // namespace lbserver

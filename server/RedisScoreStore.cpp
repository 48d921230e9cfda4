/*
 * Keeps best scores in Redis by running three Lua scripts over pooled hiredis connections. submit,
 * top and rank pass keys and arguments to run, which borrows a connection with take, calls the
 * script by its digest, returns the connection with giveBack and hands back an owned reply whose
 * shape the caller checks before reading. The pool is shared under mutex_ and the digests under
 * scriptMutex_; neither lock is held while waiting for Redis. Failed connections, error replies
 * and misshapen replies surface as StoreUnavailable.
 */
#include "server/RedisScoreStore.h"

#include <hiredis/hiredis.h>

#include <cstdlib>
#include <cstring>

namespace lbserver {

namespace {

// KEYS[1] scores, KEYS[2] the device's hash; ARGV: device id, score, name, level.
const char* kSubmit = R"(
local old = redis.call('ZSCORE', KEYS[1], ARGV[1])
local updated = 0
if (not old) or tonumber(ARGV[2]) > tonumber(old) then updated = 1 end
redis.call('ZADD', KEYS[1], 'GT', ARGV[2], ARGV[1])
redis.call('HSET', KEYS[2], 'name', ARGV[3], 'level', ARGV[4])
return {updated, redis.call('ZSCORE', KEYS[1], ARGV[1])}
)";

// KEYS[1] scores; ARGV: limit, hash key prefix. Flat reply: id, score, name, level per row.
const char* kTop = R"(
local ids = redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1, 'WITHSCORES')
local out = {}
for i = 1, #ids, 2 do
  local h = redis.call('HMGET', ARGV[2] .. ids[i], 'name', 'level')
  out[#out + 1] = ids[i]
  out[#out + 1] = ids[i + 1]
  out[#out + 1] = h[1] or ''
  out[#out + 1] = h[2] or '0'
end
return out
)";

// KEYS[1] scores, KEYS[2] the device's hash; ARGV: device id. Reply: rank (0-based), score, name, level.
const char* kRank = R"(
local r = redis.call('ZREVRANK', KEYS[1], ARGV[1])
if not r then return {} end
local h = redis.call('HMGET', KEYS[2], 'name', 'level')
return {r, redis.call('ZSCORE', KEYS[1], ARGV[1]), h[1] or '', h[2] or '0'}
)";

std::string text(const redisReply* r) {
    if (!r) return {};
    if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS || r->type == REDIS_REPLY_ERROR)
        return std::string(r->str, r->len);
    if (r->type == REDIS_REPLY_INTEGER) return std::to_string(r->integer);
    return {};
}
// Takes both reply forms: submit's updated flag arrives as a Redis integer, a ZSCORE result as
// text such as "1500". A null reply or text without a number gives 0.
int64_t integer(const redisReply* r) {
    if (r && r->type == REDIS_REPLY_INTEGER) return r->integer;
    // Scores come back as decimal text of a double holding an exact integer.
    return static_cast<int64_t>(std::strtod(text(r).c_str(), nullptr));
}

}  // namespace

void RedisScoreStore::ReplyDeleter::operator()(redisReply* r) const {
    if (r) freeReplyObject(r);
}

RedisScoreStore::RedisScoreStore(const RedisSettings& settings)
    : settings_(settings),
      scoresKey_(settings.keyPrefix + "scores"),
      submit_{kSubmit, {}},
      top_{kTop, {}},
      rank_{kRank, {}} {
    // Opening one connection and putting it in the pool tests host, port and password right away;
    // a failure leaves through connect's exception.
    giveBack(take(), true);
}

// Only idle connections are closed here, so no call may still be running when the store is
// destroyed.
RedisScoreStore::~RedisScoreStore() {
    for (redisContext* c : idle_) redisFree(c);
}

std::string RedisScoreStore::describe() const {
    return "redis " + settings_.host + ":" + std::to_string(settings_.port) + " keys " + settings_.keyPrefix +
           "*";
}

redisContext* RedisScoreStore::connect() {
    timeval tv{2, 0};
    redisContext* c = redisConnectWithTimeout(settings_.host.c_str(), settings_.port, tv);
    if (!c || c->err) {
        std::string why = c ? c->errstr : "out of memory";
        if (c) redisFree(c);
        throw StoreUnavailable("redis: cannot connect to " + settings_.host + ":" +
                               std::to_string(settings_.port) + ": " + why);
    }
    redisSetTimeout(c, tv);
    if (!settings_.password.empty()) {
        Reply r(static_cast<redisReply*>(
            redisCommand(c, "AUTH %b", settings_.password.data(), settings_.password.size())));
        if (!r || r->type == REDIS_REPLY_ERROR) {
            redisFree(c);
            throw StoreUnavailable("redis: authentication refused");
        }
    }
    return c;
}

// Blocks while all settings_.connections are in use, until giveBack or a failed connect wakes it.
// Each successful take needs exactly one giveBack.
redisContext* RedisScoreStore::take() {
    {
        std::unique_lock lock(mutex_);
        free_.wait(lock, [this] { return !idle_.empty() || open_ < settings_.connections; });
        if (!idle_.empty()) {
            redisContext* c = idle_.back();
            idle_.pop_back();
            return c;
        }
        // The slot is counted before the lock is dropped, so threads connecting at the same time
        // cannot together exceed the limit, and a slow connect holds up nobody else.
        ++open_;
    }
    try {
        return connect();
    } catch (...) {
        // Without returning the slot, each failed connect would shrink the pool for good.
        std::lock_guard lock(mutex_);
        --open_;
        free_.notify_one();
        throw;
    }
}

// hiredis cannot reuse a context once err is set, so it is closed even if the caller reports it
// healthy. Either branch makes room for one waiter: an idle connection or a free slot.
void RedisScoreStore::giveBack(redisContext* c, bool healthy) {
    std::lock_guard lock(mutex_);
    if (healthy && !c->err) {
        idle_.push_back(c);
    } else {
        redisFree(c);
        --open_;
    }
    free_.notify_one();
}

RedisScoreStore::Reply RedisScoreStore::run(Script& script, const std::vector<std::string>& keys,
                                            const std::vector<std::string>& args) {
    // Copied under the lock because another thread may be storing it. Two threads may both load a
    // script at first, but they get the same digest, since it is a hash of the source.
    std::string digest;
    {
        std::lock_guard lock(scriptMutex_);
        digest = script.digest;
    }
    redisContext* c = take();
    // Sends verb, digest or source, key count, keys, then arguments: 3 + 2 + 4 = 9 parts for a
    // submit. Explicit lengths keep spaces and zero bytes in a name intact.
    const auto call = [&](const char* verb, const std::string& first) {
        const std::string count = std::to_string(keys.size());
        std::vector<const char*> argv{verb, first.data(), count.data()};
        std::vector<size_t> lens{std::strlen(verb), first.size(), count.size()};
        for (const auto* list : {&keys, &args})
            for (const auto& s : *list) argv.push_back(s.data()), lens.push_back(s.size());
        return Reply(static_cast<redisReply*>(
            redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data())));
    };
    Reply r;
    if (!digest.empty()) r = call("EVALSHA", digest);
    // NOSCRIPT means the script is not in Redis's cache, for example after a restart. It did not
    // run, so calling it again after loading cannot apply it twice.
    const bool unknown = r && r->type == REDIS_REPLY_ERROR && std::strncmp(r->str, "NOSCRIPT", 8) == 0;
    if (digest.empty() || unknown) {
        const std::string source = script.source;
        Reply loaded(
            static_cast<redisReply*>(redisCommand(c, "SCRIPT LOAD %b", source.data(), source.size())));
        if (loaded && loaded->type == REDIS_REPLY_STRING) {
            digest = text(loaded.get());
            {
                std::lock_guard lock(scriptMutex_);
                script.digest = digest;
            }
            r = call("EVALSHA", digest);
        } else if (!c->err) {
            r = call("EVAL", source);
        }
    }
    if (!r) {
        std::string why = c->errstr;
        giveBack(c, false);
        throw StoreUnavailable("redis: " + why);
    }
    // An error reply is still a complete reply, so the connection stays usable and goes back
    // before the throw.
    giveBack(c, true);
    if (r->type == REDIS_REPLY_ERROR) throw StoreUnavailable("redis: " + text(r.get()));
    return r;
}

// Only a strictly higher score counts as updated: with 900 stored, a submitted 900 gives updated
// false, yet name and level are still overwritten. That is why they are returned from the
// arguments, while the score is read back.
SubmitOutcome RedisScoreStore::submit(const std::string& deviceId, int64_t score, const std::string& name,
                                      int32_t level) {
    Reply r = run(submit_, {scoresKey_, settings_.keyPrefix + "p:" + deviceId},
                  {deviceId, std::to_string(score), name, std::to_string(level)});
    if (r->type != REDIS_REPLY_ARRAY || r->elements != 2)
        throw StoreUnavailable("redis: unexpected submit reply");
    SubmitOutcome o;
    o.updated = integer(r->element[0]) == 1;
    o.stored = {integer(r->element[1]), name, level};
    return o;
}

// limit must be at least 1. The script turns it into an inclusive end index, so 100 reads 0..99,
// but 0 would become -1, which Redis takes as the last member.
std::vector<RankedScore> RedisScoreStore::top(int limit) {
    Reply r = run(top_, {scoresKey_}, {std::to_string(limit), settings_.keyPrefix + "p:"});
    if (r->type != REDIS_REPLY_ARRAY || r->elements % 4 != 0)
        throw StoreUnavailable("redis: unexpected top reply");
    std::vector<RankedScore> rows;
    for (size_t i = 0; i + 3 < r->elements; i += 4) {
        RankedScore row;
        row.rank = static_cast<int32_t>(rows.size() + 1);
        row.deviceId = text(r->element[i]);
        row.row = {integer(r->element[i + 1]), text(r->element[i + 2]),
                   static_cast<int32_t>(std::atoi(text(r->element[i + 3]).c_str()))};
        rows.push_back(std::move(row));
    }
    return rows;
}

// An empty array means the device is not in the sorted set; otherwise the 0-based ZREVRANK becomes
// 1-based here.
std::optional<RankedScore> RedisScoreStore::rank(const std::string& deviceId) {
    Reply r = run(rank_, {scoresKey_, settings_.keyPrefix + "p:" + deviceId}, {deviceId});
    if (r->type != REDIS_REPLY_ARRAY) throw StoreUnavailable("redis: unexpected rank reply");
    if (r->elements == 0) return std::nullopt;
    if (r->elements != 4) throw StoreUnavailable("redis: unexpected rank reply");
    RankedScore out;
    out.rank = static_cast<int32_t>(integer(r->element[0]) + 1);
    out.deviceId = deviceId;
    out.row = {integer(r->element[1]), text(r->element[2]),
               static_cast<int32_t>(std::atoi(text(r->element[3]).c_str()))};
    return out;
}

}  // namespace lbserver

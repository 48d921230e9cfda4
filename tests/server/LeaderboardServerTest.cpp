// The real taxi-leaderboard process on a loopback port, over both backends: the three requests,
// best-score keeping, ranking, bad input refused without touching what is stored, the per-device
// rate, and scores that survive a restart.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "tests/support/LeaderboardServers.h"

using nlohmann::json;
using testsupport::LeaderboardServer;
using testsupport::RedisServer;

namespace {

// The fixture runs each test against a fresh server process and checks HTTP status and parsed
// JSON, never the storage itself. SetUp goes through startServer, where the suite parameter picks
// the backend and Redis has to be up before the server that is given its port. The request helpers
// all end in toAnswer, which folds a missing reply or an unparsable body into a value that fails
// comparisons. When Redis is unavailable, startServer still reports success and sets a flag, so
// each fixture test must check that flag before its first request. The last test needs no fixture
// and runs the program directly.
struct Answer {
    // Stays 0 when no HTTP reply came, which matches no real status, so a dead server shows up as
    // a failed comparison.
    int status = 0;
    json body;
};

class LeaderboardServerTest : public ::testing::TestWithParam<std::string> {
protected:
    // A fatal failure here keeps gtest from running the test body, so no test talks to a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(startServer({})); }

    // Returns true for a skipped backend as well, so success alone does not mean that a server is
    // running. The extra strings are handed on to the server, which lets a test stop it and start
    // it again with other settings.
    bool startServer(const std::vector<std::string>& extra) {
        if (GetParam() == "redis") {
            if (std::string why = RedisServer::unavailableReason(); !why.empty()) {
                std::printf("skipped: %s\n", why.c_str());
                skipped_ = true;
                return true;
            }
            // The running check lets a second call reuse the same Redis and port instead of
            // starting another one.
            if (!redis_.running() && !redis_.start()) return false;
            return server_.startRedis(redis_.port(), extra);
        }
        return server_.startSqlite(extra);
    }

    // Takes raw text rather than json so that malformed bodies can be sent too. The client is new
    // for each call and reads the port again, so nothing is carried over a server restart.
    Answer post(const std::string& body) {
        httplib::Client c("127.0.0.1", server_.port());
        auto r = c.Post("/submit", body, "application/json");
        return toAnswer(r);
    }
    Answer get(const std::string& path) {
        httplib::Client c("127.0.0.1", server_.port());
        return toAnswer(c.Get(path.c_str()));
    }
    // Building the body through json escapes quotes and other special characters in the name, so
    // odd names arrive as valid JSON.
    Answer submit(const std::string& id, int64_t score, const std::string& name = "Player", int level = 1) {
        return post(json{{"deviceId", id}, {"score", score}, {"name", name}, {"level", level}}.dump());
    }
    // Drops the status and keeps only the body. The default of 100 is above the largest table
    // stored here, 20 rows, so callers see every row.
    json top(int limit = 100) { return get("/leaderboard/top?limit=" + std::to_string(limit)).body; }

    static Answer toAnswer(const httplib::Result& r) {
        Answer a;
        if (!r) return a;
        a.status = r->status;
        // With exceptions turned off, a body that is not JSON gives a discarded value instead of
        // throwing, and the test fails at its own comparison.
        a.body = json::parse(r->body, nullptr, false);
        return a;
    }

    // Declared before the server because members are destroyed in reverse order: the server goes
    // first, while its Redis still exists.
    RedisServer redis_;
    LeaderboardServer server_;
    bool skipped_ = false;
};

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would go on.
#define SKIP_WITHOUT_BACKEND() \
    if (skipped_) GTEST_SKIP() << RedisServer::unavailableReason()

TEST_P(LeaderboardServerTest, KeepsBestScoresAndRanksThem) {
    SKIP_WITHOUT_BACKEND();
    struct Step {
        const char* id;
        int64_t score;
        const char* name;
        int level;
        bool updated;
        // The best score after this step. For example, device-aaaa sends 90 after 120, so updated
        // is false and 120 stays.
        int64_t stored;
    };
    // A first score is always new; a lower or equal one keeps the best but takes the new name.
    const Step steps[] = {
        {"device-aaaa", 120, "Ali", 2, true, 120},  {"device-bbbb", 500, "سارا", 7, true, 500},
        {"device-aaaa", 90, "Ali", 3, false, 120},  {"device-aaaa", 120, "Ali R.", 3, false, 120},
        {"device-cccc", 300, "Reza", 4, true, 300}, {"device-aaaa", 700, "Ali R.", 5, true, 700},
        {"device-dddd", 300, "Mina", 1, true, 300},
    };
    for (const Step& s : steps) {
        Answer a = submit(s.id, s.score, s.name, s.level);
        SCOPED_TRACE(std::string(s.id) + " " + std::to_string(s.score));
        ASSERT_EQ(a.status, 200);
        EXPECT_EQ(a.body["ok"], true);
        EXPECT_EQ(a.body["updated"], s.updated);
        EXPECT_EQ(a.body["score"], s.stored);
        EXPECT_EQ(a.body["name"], s.name);
        // The level follows the latest submit just as the name does: the refused 90 still moves
        // device-aaaa from level 2 to 3.
        EXPECT_EQ(a.body["level"], s.level);
    }
    // Equal scores: the higher device id first, the order both backends share.
    const json expected = {
        {{"rank", 1}, {"name", "Ali R."}, {"level", 5}, {"score", 700}},
        {{"rank", 2}, {"name", "سارا"}, {"level", 7}, {"score", 500}},
        {{"rank", 3}, {"name", "Mina"}, {"level", 1}, {"score", 300}},
        {{"rank", 4}, {"name", "Reza"}, {"level", 4}, {"score", 300}},
    };
    json t = top();
    EXPECT_EQ(t["ok"], true);
    EXPECT_EQ(t["leaderboard"], expected);
    EXPECT_EQ(top(2)["leaderboard"].size(), 2u);
    EXPECT_EQ(get("/leaderboard/top").body["leaderboard"].size(), 4u) << "no limit: the default";

    // Device-cccc and device-dddd both hold 300, yet the rank here is 4 and not a shared 3. The
    // single lookup must break ties exactly as the list does.
    Answer r = get("/leaderboard/rank?deviceId=device-cccc");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, (json{{"ok", true}, {"rank", 4}, {"name", "Reza"}, {"level", 4}, {"score", 300}}));
    Answer none = get("/leaderboard/rank?deviceId=device-zzzz");
    EXPECT_EQ(none.status, 200) << "a device without a score is an answer, not an outage";
    EXPECT_EQ(none.body, (json{{"ok", false}, {"error", "not_found"}}));
}

TEST_P(LeaderboardServerTest, RefusesBadInputAndKeepsWhatIsStored) {
    SKIP_WITHOUT_BACKEND();
    ASSERT_EQ(submit("device-keep", 1000, "Keeper", 9).status, 200);
    const json before = top();

    // The case below keeps only the first 4000 characters, all opening brackets. That is short
    // enough to reach the parser, while the 5002-byte body is refused for its size.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // Balanced, well-formed and with valid fields, so only the nesting depth can be the reason for
    // the refusal.
    const std::string deepInside = R"({"deviceId":"device-deep","score":1,"name":"x","level":1,"extra":)" +
                                   std::string(50, '[') + std::string(50, ']') + "}";
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* error;
    };
    // Cases that parse as an object have one bad field each, so the error names the check that
    // caught it. The name and level cases send 5000, above the stored 1000, so a wrongly accepted
    // one would change the row. Some values sit on an edge: 9007199254740992 is 2^53 itself, and
    // 4294967296 is 2^32, which would become 0 if cut to 32 bits. The bytes C3 28 are broken
    // UTF-8, which already fails as JSON, hence invalid_json and not invalid_name.
    const Case cases[] = {
        {"oversized body", std::string(5000, ' ') + "{}", 413, "body_too_large"},
        {"deep json", deep.substr(0, 4000), 400, "invalid_json"},
        {"deep json inside an object", deepInside, 400, "invalid_json"},
        {"not json", "{deviceId:", 400, "invalid_json"},
        {"array", "[1,2]", 400, "invalid_json"},
        {"empty", "", 400, "invalid_json"},
        {"missing device", R"({"score":1,"name":"x","level":1})", 400, "invalid_device_id"},
        {"device id a number", R"({"deviceId":12345678,"score":1,"name":"x","level":1})", 400,
         "invalid_device_id"},
        {"device id too short", R"({"deviceId":"abc","score":1,"name":"x","level":1})", 400,
         "invalid_device_id"},
        {"device id too long",
         R"({"deviceId":")" + std::string(65, 'a') + R"(","score":1,"name":"x","level":1})", 400,
         "invalid_device_id"},
        {"device id with a quote", R"({"deviceId":"device-keep' --","score":5,"name":"x","level":1})", 400,
         "invalid_device_id"},
        {"score a string", R"({"deviceId":"device-keep","score":"9999","name":"x","level":1})", 400,
         "invalid_score"},
        {"score a fraction", R"({"deviceId":"device-keep","score":99.5,"name":"x","level":1})", 400,
         "invalid_score"},
        {"score negative", R"({"deviceId":"device-keep","score":-1,"name":"x","level":1})", 400,
         "invalid_score"},
        {"score past 2^53", R"({"deviceId":"device-keep","score":9007199254740992,"name":"x","level":1})",
         400, "invalid_score"},
        {"score past uint64",
         R"({"deviceId":"device-keep","score":99999999999999999999999,"name":"x","level":1})", 400,
         "invalid_score"},
        {"score a bool", R"({"deviceId":"device-keep","score":true,"name":"x","level":1})", 400,
         "invalid_score"},
        {"name missing", R"({"deviceId":"device-keep","score":5000,"level":1})", 400, "invalid_name"},
        {"name empty", R"({"deviceId":"device-keep","score":5000,"name":"","level":1})", 400, "invalid_name"},
        {"name a list", R"({"deviceId":"device-keep","score":5000,"name":["a"],"level":1})", 400,
         "invalid_name"},
        {"name with a newline", R"({"deviceId":"device-keep","score":5000,"name":"a\nb","level":1})", 400,
         "invalid_name"},
        {"name with NUL", R"({"deviceId":"device-keep","score":5000,"name":"a\u0000b","level":1})", 400,
         "invalid_name"},
        {"name with a C1 control",
         "{\"deviceId\":\"device-keep\",\"score\":5000,\"name\":\"a\xC2\x85\",\"level\":1}", 400,
         "invalid_name"},
        {"name of invalid UTF-8",
         "{\"deviceId\":\"device-keep\",\"score\":5000,\"name\":\"\xC3\x28\",\"level\":1}", 400,
         "invalid_json"},
        {"name of 33 characters",
         R"({"deviceId":"device-keep","score":5000,"name":")" + std::string(33, 'n') + R"(","level":1})", 400,
         "invalid_name"},
        {"level negative", R"({"deviceId":"device-keep","score":5000,"name":"x","level":-3})", 400,
         "invalid_level"},
        {"level huge", R"({"deviceId":"device-keep","score":5000,"name":"x","level":4294967296})", 400,
         "invalid_level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer a = post(c.body);
        EXPECT_EQ(a.status, c.status);
        // Comparing the whole object also fails on any additional field in an error reply.
        EXPECT_EQ(a.body, (json{{"ok", false}, {"error", c.error}}));
    }

    struct Query {
        std::string path;
        int status;
        const char* error;
    };
    // An out-of-range limit is refused, not clamped. The value 1e2 must be read neither as 1 by
    // stopping at the letter nor as 100. The encoded device id decodes to x' OR 1=1.
    const Query queries[] = {
        {"/leaderboard/top?limit=0", 400, "invalid_limit"},
        {"/leaderboard/top?limit=-5", 400, "invalid_limit"},
        {"/leaderboard/top?limit=501", 400, "invalid_limit"},
        {"/leaderboard/top?limit=99999999999999999999", 400, "invalid_limit"},
        {"/leaderboard/top?limit=1e2", 400, "invalid_limit"},
        {"/leaderboard/top?limit=abc", 400, "invalid_limit"},
        {"/leaderboard/rank", 400, "invalid_device_id"},
        {"/leaderboard/rank?deviceId=x%27%20OR%201%3D1", 400, "invalid_device_id"},
        {"/leaderboard/rank?deviceId=" + std::string(100, 'a'), 400, "invalid_device_id"},
        {"/nowhere", 404, "unknown_request"},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.path);
        Answer a = get(q.path);
        EXPECT_EQ(a.status, q.status);
        EXPECT_EQ(a.body, (json{{"ok", false}, {"error", q.error}}));
    }

    // A name that looks like SQL is just a name; Persian names are welcome.
    EXPECT_EQ(submit("device-sqly", 10, "x'); DROP TABLE scores;--").body["ok"], true);
    EXPECT_EQ(submit("device-fars", 20, "رضا ‌کریمی").body["ok"], true);
    json after = top();
    // The rows are device-keep with 1000, device-fars with 20 and device-sqly with 10, which is
    // why the SQL-like name is looked up at index 2.
    ASSERT_EQ(after["leaderboard"].size(), 3u);
    EXPECT_EQ(after["leaderboard"][0], before["leaderboard"][0]) << "nothing refused touched the stored row";
    EXPECT_EQ(after["leaderboard"][2]["name"], "x'); DROP TABLE scores;--");
    EXPECT_TRUE(server_.running());
}

TEST_P(LeaderboardServerTest, RestartKeepsEveryScore) {
    SKIP_WITHOUT_BACKEND();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(submit("device-" + std::to_string(1000 + i), i * 10).status, 200);
    const json before = top();
    // SQLite: a crash of the process loses no commit. Redis: both processes go down and come back.
    if (GetParam() == "redis") {
        // The server stops before its store and comes back after it, the same order that
        // startServer uses.
        server_.stop();
        ASSERT_TRUE(redis_.restart());
        ASSERT_TRUE(server_.restart(false));
    } else {
        ASSERT_TRUE(server_.restart(true));
    }
    EXPECT_EQ(top(), before);
    // The last submit, i = 19, gave device-1019 the highest score, 190.
    EXPECT_EQ(get("/leaderboard/rank?deviceId=device-1019").body["rank"], 1);
}

TEST_P(LeaderboardServerTest, ConcurrentSubmitsKeepEveryBest) {
    SKIP_WITHOUT_BACKEND();
    // Eight clients at once, each device shared by two of them: the stored best is the highest
    // score anyone sent for it, and every submit answered with the row as it then stood.
    constexpr int kClients = 8, kPerClient = 45, kDevices = 12;
    std::vector<std::thread> threads;
    // One map per client, sized before the threads start. Each thread touches only its own
    // element, so no lock is needed.
    std::vector<std::map<std::string, int64_t>> sent(kClients);
    // Shared by all threads, so it is atomic; it is checked once they have joined.
    std::atomic<int> wrong{0};
    for (int t = 0; t < kClients; ++t)
        threads.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", server_.port());
            for (int i = 0; i < kPerClient; ++i) {
                // Clients 0 and 1 start at device 0, clients 2 and 3 at device 3, and so on, so a
                // pair walks the same ids in step and collides often. With 45 submits over 12 ids,
                // each client also passes through every device.
                const std::string id = "device-c" + std::to_string((t / 2 * 3 + i) % kDevices);
                // Fixed arithmetic instead of random numbers keeps runs repeatable, while the
                // modulo makes scores rise and fall: client 0 sends 95028 at i = 12 and 2947 at i
                // = 13.
                const int64_t score = (i * 7919 + t * 104729) % 100000;
                auto r = c.Post("/submit",
                                json{{"deviceId", id}, {"score", score}, {"name", "n"}, {"level", 1}}.dump(),
                                "application/json");
                json body = r ? json::parse(r->body, nullptr, false) : json();
                // The reply may show more than this client sent, if another one already stored a
                // higher score, but never less.
                if (!r || r->status != 200 || body["score"].get<int64_t>() < score) ++wrong;
                sent[t][id] = std::max(sent[t][id], score);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    std::map<std::string, int64_t> best;
    for (const auto& m : sent)
        for (const auto& [id, sc] : m) best[id] = std::max(best[id], sc);
    json t = top();
    ASSERT_EQ(t["leaderboard"].size(), best.size());
    // Rows carry no device id, so they can only be matched by score here. The rank lookups
    // afterwards tie each device to its own best.
    for (const json& row : t["leaderboard"]) {
        const auto it =
            std::find_if(best.begin(), best.end(), [&](const auto& b) { return b.second == row["score"]; });
        EXPECT_NE(it, best.end()) << row.dump();
    }
    for (const auto& [id, sc] : best)
        EXPECT_EQ(get("/leaderboard/rank?deviceId=" + id).body["score"], sc) << id;
}

TEST_P(LeaderboardServerTest, LimitsRequestsPerDevice) {
    SKIP_WITHOUT_BACKEND();
    server_.stop();
    // Three requests are allowed at once, and the rate is set so low that the fourth is expected
    // to find nothing refilled.
    ASSERT_TRUE(startServer({"--rate-limit", "0.01", "--rate-burst", "3"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(submit("device-rate", i).status, 200);
    Answer over = submit("device-rate", 99);
    EXPECT_EQ(over.status, 429);
    EXPECT_EQ(over.body, (json{{"ok", false}, {"error", "rate_limited"}}));
    // Rank lookups draw on the same budget as submits for that device.
    EXPECT_EQ(get("/leaderboard/rank?deviceId=device-rate").status, 429);
    EXPECT_EQ(submit("device-other", 5).status, 200) << "another device has its own budget";
    // Device-other leads with 5, so index 1 is device-rate, whose accepted scores were 0, 1 and 2.
    // The list itself names no device and is still answered.
    EXPECT_EQ(top()["leaderboard"][1]["score"], 2) << "the refused submit stored nothing";
}

// Runs each test of the fixture once per backend, with the backend as the name suffix.
INSTANTIATE_TEST_SUITE_P(Backends, LeaderboardServerTest, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

// Only Redis can go away under a running server.
class LeaderboardRedisOutageTest : public LeaderboardServerTest {};

TEST_P(LeaderboardRedisOutageTest, Answers503AndPassesOver) {
    SKIP_WITHOUT_BACKEND();
    ASSERT_EQ(submit("device-outage", 10).status, 200);
    redis_.stop();
    // The braced list is built in full before the loop starts, so all three requests are made
    // while Redis is down.
    for (const Answer& a : {submit("device-outage", 20), get("/leaderboard/top?limit=5"),
                            get("/leaderboard/rank?deviceId=device-outage")}) {
        EXPECT_EQ(a.status, 503);
        EXPECT_EQ(a.body, (json{{"ok", false}, {"error", "storage_unavailable"}}));
    }
    // Only Redis is restarted. The same server process has to recover by itself.
    ASSERT_TRUE(redis_.restart());
    EXPECT_EQ(submit("device-outage", 30).body["score"], 30) << "connections are opened again";
    EXPECT_EQ(top()["leaderboard"].size(), 1u);
}

// Tests belong to the suite they are registered under, so this derived fixture does not run the
// base tests again.
INSTANTIATE_TEST_SUITE_P(Backends, LeaderboardRedisOutageTest, ::testing::Values("redis"),
                         [](const auto& info) { return info.param; });

TEST(LeaderboardServerProgram, HelpListsFlagsAndBadFlagsAreRefused) {
    testsupport::ChildProcess help;
    ASSERT_TRUE(help.start(LeaderboardServer::programPath(), {"--help"}));
    std::string all;
    // Reading ends at the first empty result, so a blank line in the help text would hide any
    // flags listed after it.
    for (std::string line; !(line = help.readLine(10)).empty();) all += line + "\n";
    EXPECT_EQ(help.stop(), 0);
    for (const char* flag : {"--port", "--backend", "--db", "--redis-port", "--rate-limit", "--max-body"})
        EXPECT_NE(all.find(flag), std::string::npos) << flag;

    // One case each for a malformed value, an unknown choice and an unknown flag; all must end
    // with exit status 2, unlike the 0 of the help run.
    for (std::vector<std::string> bad :
         {std::vector<std::string>{"--port", "x"}, {"--backend", "mysql"}, {"--bogus"}}) {
        testsupport::ChildProcess p;
        ASSERT_TRUE(p.start(LeaderboardServer::programPath(), bad));
        // Waits for the first line of output before stopping the process; the text itself is not
        // checked.
        p.readLine(10);
        EXPECT_EQ(p.stop(), 2) << bad[0];
    }
}

}  // namespace

// Load on taxi-leaderboard: N client threads on loopback, each with one keep-alive connection,
// submitting (80 %) and reading the top 100 or a rank (10 % each) for a fixed time, against SQLite,
// Redis, and two server processes sharing one Redis. Prints requests per second and p50/p99
// latency, then checks that the stored top 100 equals the one computed from what was sent.
//   build/release/bench/leaderboard/bench_leaderboard [--seconds 10] [--clients 32] [--devices 20000]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LeaderboardServers.h"

using nlohmann::json;
using testsupport::LeaderboardServer;
using testsupport::RedisServer;
using Clock = std::chrono::steady_clock;

namespace {

// Filled from the command line in main, which keeps clients at 1 or more and devices no lower than
// clients, so no client is left without a device. The duration applies to each backend separately.
struct Settings {
    double seconds = 10;
    int clients = 32;
    int devices = 20000;
};

// What the server should hold for one device after its accepted submissions: the highest score,
// but the name and level of the latest one, even when that one scored lower. The -1 lies below the
// lowest score drawn, 0, so the first submission replaces it.
struct Sent {
    int64_t best = -1;
    std::string name;
    int level = 0;
};

// Written by one client thread without a lock and read by run only after the join. Refused
// requests (limited) are counted apart from errors, and neither adds a latency.
struct ClientResult {
    std::vector<double> submitMs, readMs;
    int errors = 0;
    int limited = 0;
    std::string firstError;
    std::map<std::string, Sent> sent;  // devices this client owns
};

// Sorts the caller's vector in place and takes the element at p times the size, rounded down and
// capped at the last index. With 150 values, p50 reads index 75 and p99 index 148 (from 148.5).
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

std::string deviceName(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "bench-%06d", i);
    return buf;
}

// One client: owns the devices i, i + clients, ... so what it sent to each is known exactly.
void runClient(int index, const Settings& s, const std::vector<int>& ports, Clock::time_point until,
               ClientResult& out) {
    // Clients are dealt over the ports in turn: with two ports, even indexes use the first and odd
    // ones the second.
    httplib::Client c("127.0.0.1", ports[static_cast<size_t>(index) % ports.size()]);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    c.set_connection_timeout(5);
    c.set_read_timeout(5);
    // A fixed seed per client repeats the same sequence of draws each run; how far a client gets
    // through it depends on the server's speed.
    std::mt19937_64 rng(static_cast<uint64_t>(index) * 7919 + 1);
    std::vector<int> own;
    // With 3 clients and 8 devices, client 1 owns 1, 4 and 7. The list must not be empty, or the
    // size minus one below would wrap round.
    for (int d = index; d < s.devices; d += s.clients) own.push_back(d);
    std::uniform_int_distribution<size_t> pickDevice(0, own.size() - 1);
    std::uniform_int_distribution<int> pickOp(0, 9);
    std::uniform_int_distribution<int64_t> pickScore(0, 10'000'000);
    // The deadline is tested only between requests, so the last one may end after it; run
    // therefore divides by the measured time.
    while (Clock::now() < until) {
        const std::string id = deviceName(own[pickDevice(rng)]);
        const int op = pickOp(rng);
        const auto t0 = Clock::now();
        const int64_t score = pickScore(rng);
        // Level and name both follow from the score: 1234567 gives level 668 and a name ending in
        // 567.
        const int level = static_cast<int>(score % 900) + 1;
        const std::string name = "راننده " + std::to_string(score % 1000);
        // Draws 0 to 7 submit, 8 reads the top list and 9 reads the rank of the chosen device.
        httplib::Result r =
            op < 8    ? c.Post("/submit",
                               json{{"deviceId", id}, {"score", score}, {"name", name}, {"level", level}}.dump(),
                               "application/json")
            : op == 8 ? c.Get("/leaderboard/top?limit=100")
                      : c.Get(("/leaderboard/rank?deviceId=" + id).c_str());
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!r) {
            // The increment counts every failure while the test keeps only the first message.
            if (out.errors++ == 0)
                out.firstError = "no answer (" + httplib::to_string(r.error()) + ") " +
                                 std::to_string(std::chrono::duration<double>(until - Clock::now()).count()) +
                                 " s before the end";
            continue;
        }
        if (r->status == 429) {
            ++out.limited;
            continue;
        }
        if (r->status != 200) {
            if (out.errors++ == 0) out.firstError = std::to_string(r->status) + " " + r->body;
            continue;
        }
        // Only a submission answered with 200 enters the expected state.
        if (op < 8) {
            out.submitMs.push_back(ms);
            Sent& d = out.sent[id];
            d.best = std::max(d.best, score);
            d.name = name;
            d.level = level;
        } else {
            out.readMs.push_back(ms);
        }
    }
}

// The top 100 as the server must hold it: best score first, equal scores by device id descending.
json expectedTop(const std::vector<ClientResult>& results) {
    // No device belongs to two clients, so the maps are joined without merging entries.
    std::vector<std::pair<std::string, Sent>> all;
    for (const auto& r : results)
        for (const auto& [id, s] : r.sent) all.emplace_back(id, s);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a.second.best != b.second.best ? a.second.best > b.second.best : a.first > b.first;
    });
    json rows = json::array();
    // The rank is the position in the list, so equal scores still get different ranks.
    for (size_t i = 0; i < all.size() && i < 100; ++i)
        rows.push_back(json{{"rank", static_cast<int>(i + 1)},
                            {"name", all[i].second.name},
                            {"level", all[i].second.level},
                            {"score", all[i].second.best}});
    return rows;
}

void run(const char* label, const Settings& s, const std::vector<int>& ports) {
    // Sized before any thread starts and never resized, so the references handed to the threads
    // stay valid.
    std::vector<ClientResult> results(static_cast<size_t>(s.clients));
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    const auto until =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.seconds));
    for (int i = 0; i < s.clients; ++i)
        threads.emplace_back(runClient, i, std::cref(s), std::cref(ports), until,
                             std::ref(results[size_t(i)]));
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> submits, reads;
    int errors = 0, limited = 0;
    for (auto& r : results) {
        submits.insert(submits.end(), r.submitMs.begin(), r.submitMs.end());
        reads.insert(reads.end(), r.readMs.begin(), r.readMs.end());
        errors += r.errors;
        limited += r.limited;
        if (!r.firstError.empty()) std::printf("  a client's first error: %s\n", r.firstError.c_str());
    }
    // Asked after all clients have finished, and of the first port only: with two processes, its
    // list must also include what went through the other. A failed request counts as a difference.
    httplib::Client c("127.0.0.1", ports.front());
    auto top = c.Get("/leaderboard/top?limit=100");
    const bool same = top && json::parse(top->body)["leaderboard"] == expectedTop(results);
    // Throughput counts only requests answered with 200.
    const double total = static_cast<double>(submits.size() + reads.size());
    std::printf(
        "%-22s %7.0f req/s  submits %7.0f/s p50 %5.2f ms p99 %6.2f ms  reads %6.0f/s p50 %5.2f ms p99 %6.2f "
        "ms"
        "  errors %d  limited %d  top100 %s\n",
        label, total / elapsed, static_cast<double>(submits.size()) / elapsed, percentile(submits, 0.50),
        percentile(submits, 0.99), static_cast<double>(reads.size()) / elapsed, percentile(reads, 0.50),
        percentile(reads, 0.99), errors, limited, same ? "matches what was sent" : "DIFFERS");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    // Arguments are read in pairs, so a last flag without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--seconds") s.seconds = std::atof(argv[i + 1]);
        if (a == "--clients") s.clients = std::max(1, std::atoi(argv[i + 1]));
        if (a == "--devices") s.devices = std::max(1, std::atoi(argv[i + 1]));
    }
    // Must follow the parsing, since either flag may come first: 50 clients with 10 devices gives
    // 50 devices.
    s.devices = std::max(s.devices, s.clients);
    std::printf("leaderboard load: %d clients, %d devices, %.0f s per backend, 80%% submits\n", s.clients,
                s.devices, s.seconds);

    {
        // Each backend has its own block, so its objects are destroyed before the next one starts.
        LeaderboardServer sqlite;
        if (!sqlite.startSqlite()) {
            std::fprintf(stderr, "cannot start the server: %s\n", sqlite.errorOutput().c_str());
            return 1;
        }
        run("sqlite, 1 process", s, {sqlite.port()});
    }
    // Without Redis the SQLite row still stands, and the exit code is 0.
    if (std::string why = RedisServer::unavailableReason(); !why.empty()) {
        std::printf("redis skipped: %s\n", why.c_str());
        return 0;
    }
    {
        RedisServer redis;
        LeaderboardServer one;
        if (!redis.start() || !one.startRedis(redis.port())) return 1;
        run("redis, 1 process", s, {one.port()});
    }
    {
        // Declared before the servers that use it, so it is destroyed after them.
        RedisServer redis;
        LeaderboardServer a, b;
        if (!redis.start() || !a.startRedis(redis.port()) || !b.startRedis(redis.port())) return 1;
        run("redis, 2 processes", s, {a.port(), b.port()});
    }
    return 0;
}

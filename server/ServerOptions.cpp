/*
 * Turns the argument list into a ServerOptions, starting from the defaults and overwriting one
 * field per option. Parsing stops at the first problem and reports it in error, so the options are
 * complete only when error is empty. The number of Redis connections is not an option of its own
 * but follows from the thread count.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <cstdlib>

namespace lbserver {

namespace {

// Accepts s only when the whole text is one number, and leaves out unchanged on failure. T is
// deduced from out, min and max together, so the bounds must have exactly the field's type, as in
// size_t{64}.
template <class T>
bool number(const std::string& s, T& out, T min, T max) {
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < min || v > max) return false;
    out = v;
    return true;
}

}  // namespace

ServerParse parseServerOptions(const std::vector<std::string>& args) {
    ServerParse p;
    ServerOptions& o = p.options;
    // When the variable is unset the password stays empty, and the Redis store then sends no AUTH.
    if (const char* pw = std::getenv("TAXI_LEADERBOARD_REDIS_PASSWORD")) o.redis.password = pw;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.showHelp = true;
            continue;
        }
        // Past the help flags every argument needs a value, and an empty one counts as missing. A
        // final "--port" gives "--port needs a value"; a final "foo" gives "unknown argument foo".
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            p.error = a.rfind("--", 0) == 0 ? a + " needs a value" : "unknown argument " + a;
            return p;
        }
        const std::string& v = args[++i];
        bool ok = true;
        // A repeated option overwrites the earlier value. For the backend, the comma expression
        // assigns only after the name has matched, then yields true.
        if (a == "--host")
            o.host = v;
        else if (a == "--port")
            ok = number(v, o.port, 0, 65535);
        else if (a == "--backend")
            ok = (v == "sqlite" || v == "redis") && (o.backend = v, true);
        else if (a == "--db")
            o.dbPath = v;
        else if (a == "--redis-host")
            o.redis.host = v;
        else if (a == "--redis-port")
            ok = number(v, o.redis.port, 1, 65535);
        else if (a == "--redis-prefix")
            o.redis.keyPrefix = v;
        else if (a == "--threads")
            ok = number(v, o.threads, 1, 1024);
        else if (a == "--max-body")
            ok = number(v, o.service.maxBodyBytes, size_t{64}, size_t{1} << 20);
        else if (a == "--rate-limit")
            ok = number(v, o.service.ratePerSecond, 0.0, 1e6);
        else if (a == "--rate-burst")
            ok = number(v, o.service.rateBurst, 1.0, 1e6);
        else {
            p.error = "unknown argument " + a;
            return p;
        }
        if (!ok) {
            p.error = "bad value for " + a + ": " + v;
            return p;
        }
    }
    // Done after the loop because --threads may come anywhere. The default 64 threads share 32
    // connections; 4 threads get 4.
    o.redis.connections = std::max(1, std::min(o.threads, 32));
    return p;
}

std::string serverUsage() {
    return "usage: taxi-leaderboard [options]\n"
           "  --host ADDR          address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)\n"
           "  --port N             port (default 8080; 0 picks a free one, printed at start)\n"
           "  --backend B          sqlite (default) or redis\n"
           "  --db FILE            SQLite file (default leaderboard.db)\n"
           "  --redis-host ADDR    Redis address (default 127.0.0.1)\n"
           "  --redis-port N       Redis port (default 6379)\n"
           "  --redis-prefix P     prefix of every Redis key (default taxi:lb:)\n"
           "  --threads N          request threads (default 64)\n"
           "  --max-body BYTES     largest request body (default 4096)\n"
           "  --rate-limit R       requests per second per device (default 20; 0 turns it off)\n"
           "  --rate-burst N       requests a device may make at once (default 40)\n"
           "  --help\n"
           "The Redis password, when the server needs one, is read from TAXI_LEADERBOARD_REDIS_PASSWORD.\n";
}

}  // namespace lbserver

// taxi-leaderboard: the leaderboard service the game talks to. Prints one line with the address it
// listens on, serves until SIGINT or SIGTERM, then closes its storage cleanly.
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "server/LeaderboardService.h"
#include "server/ServerOptions.h"
#include "server/SqliteScoreStore.h"

using namespace lbserver;

namespace {

// The HTTP library listens with a backlog of 5, so a crowd of clients connecting at once (a
// restart behind a load balancer) loses connections. Its listening socket is found by port and
// given a deeper queue; listen() on a listening socket only changes the backlog.
void deepenListenBacklog(int port) {
    for (int fd = 3; fd < 1024; ++fd) {
        int listening = 0;
        socklen_t len = sizeof listening;
        sockaddr_storage addr{};
        socklen_t alen = sizeof addr;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening) continue;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &alen) != 0) continue;
        int p = -1;
        if (addr.ss_family == AF_INET) p = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
        if (addr.ss_family == AF_INET6) p = ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
        if (p == port) listen(fd, 1024);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ServerParse p = parseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!p.error.empty()) {
        std::fprintf(stderr, "taxi-leaderboard: %s (see --help)\n", p.error.c_str());
        return 2;
    }
    const ServerOptions& o = p.options;
    if (o.showHelp) {
        std::fputs(serverUsage().c_str(), stdout);
        return 0;
    }

    // Signals are taken by one waiting thread, so the request threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<ScoreStore> store;
    try {
        if (o.backend == "redis")
            store = std::make_unique<RedisScoreStore>(o.redis);
        else
            store = std::make_unique<SqliteScoreStore>(o.dbPath, std::min(o.threads, 16));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "taxi-leaderboard: %s\n", e.what());
        return 1;
    }

    httplib::Server server;
    const int threads = o.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Answers go out at once instead of waiting for the previous segment's acknowledgement.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(10000);
    server.set_keep_alive_timeout(5);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    LeaderboardService service(*store, o.service);
    service.install(server);

    int port = o.port;
    if (port == 0) {
        port = server.bind_to_any_port(o.host.c_str());
    } else if (!server.bind_to_port(o.host.c_str(), port)) {
        port = -1;
    }
    if (port < 0) {
        std::fprintf(stderr, "taxi-leaderboard: cannot listen on %s:%d\n", o.host.c_str(), o.port);
        return 1;
    }
    deepenListenBacklog(port);
    std::printf("taxi-leaderboard: listening on http://%s:%d (%s)\n", o.host.c_str(), port,
                store->describe().c_str());
    std::fflush(stdout);

    std::atomic<bool> listenerEnded{false};
    std::thread stopper([&server, &listenerEnded, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        // Stopping a listener that has not started yet does nothing: a signal that comes that
        // early waits for it instead of being lost.
        while (!listenerEnded && !server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
    });
    server.listen_after_bind();
    listenerEnded = true;
    // Stopped by a signal, or the listener failed: wake the waiting thread in case no signal came.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::printf("taxi-leaderboard: stopped\n");
    return 0;
}

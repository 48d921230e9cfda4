/*
 * A small HTTP server on loopback that answers requests from a fixed script, one connection at a
 * time, on its own thread. The constructor opens the listener and starts that thread; each
 * accepted connection is read, recorded and then answered, stalled or dropped. Tests read the
 * record meanwhile, so lines and bodies are copied out under the mutex.
 */
#include "tests/game/leaderboard/StubHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace testsupport {

StubHttpServer::StubHttpServer(std::vector<StubReply> script) : script_(std::move(script)) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Port 0 in the zeroed address lets the system pick a free port, which getsockname reads back;
    // port_ is set only when all three calls succeed.
    if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listen_, 16) == 0 &&
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
}

StubHttpServer::~StubHttpServer() {
    // The thread is joined before the sockets are closed, because it uses listen_ and stalled_
    // without a lock.
    stop_ = true;
    thread_.join();
    for (int fd : stalled_) close(fd);
    close(listen_);
}

std::vector<std::string> StubHttpServer::requestLines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> StubHttpServer::requestBodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
}

void StubHttpServer::serve() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        // The 20 ms limit lets the loop see stop_ even when nobody connects.
        if (poll(&p, 1, 20) <= 0) continue;
        int fd = accept(listen_, nullptr, nullptr);
        if (fd >= 0) handle(fd);
    }
}

void StubHttpServer::handle(int fd) {
    // Read the head, then as many body bytes as Content-Length says (bounded by a short wait).
    std::string in;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    size_t need = std::string::npos;
    while (std::chrono::steady_clock::now() < until && !stop_) {
        if (need == std::string::npos) {
            if (auto end = in.find("\r\n\r\n"); end != std::string::npos) {
                size_t bodyLen = 0;
                if (auto cl = in.find("Content-Length: "); cl != std::string::npos && cl < end)
                    bodyLen = std::strtoul(in.c_str() + cl + 16, nullptr, 10);
                // With the blank line found at 96 and a Content-Length of 20, the request is
                // complete at 96 + 4 + 20 = 120 bytes.
                need = end + 4 + bodyLen;
            }
        }
        if (need != std::string::npos && in.size() >= need) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        in.append(buf, static_cast<size_t>(n));
    }
    const int index = count_.load();
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(in.substr(0, in.find("\r\n")));
        const size_t head = in.find("\r\n\r\n");
        bodies_.push_back(head == std::string::npos ? std::string() : in.substr(head + 4));
    }
    // Past the end of the script the last reply repeats, so the script needs at least one.
    const StubReply& r = script_[std::min<size_t>(static_cast<size_t>(index), script_.size() - 1)];
    // Raised after the request is recorded and before it is answered, so whoever sees the new
    // count also finds its line and body.
    ++count_;
    if (r.kind == StubReply::Stall) {
        stalled_.push_back(fd);
        return;
    }
    if (r.kind == StubReply::Answer || r.kind == StubReply::Slow) {
        std::string out =
            "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: application/json\r\n" +
            "Content-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n";
        if (r.kind == StubReply::Answer) {
            out += r.body;
            (void)!write(fd, out.data(), out.size());
        } else {
            (void)!write(fd, out.data(), out.size());
            for (char c : r.body) {
                if (stop_) break;
                (void)!write(fd, &c, 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(r.slowMsPerByte));
            }
        }
    }
    close(fd);
}

}  // namespace testsupport

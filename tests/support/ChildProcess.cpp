/*
 * Runs one child program for a test and carries its output back. start() forks and executes it
 * with stdout on a pipe and stderr in a temporary file; readLine() cuts the pipe's bytes into
 * lines through buffered_, and waitForLine() searches those lines. stop() and kill() differ only
 * in the signal: both end in wait(), which reaps the child and resets pid_, out_ and buffered_.
 * The stderr file outlives the child, until the next start() or the destructor.
 */
#include "tests/support/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace testsupport {

ChildProcess::~ChildProcess() {
    kill();
    if (!errFile_.empty()) unlink(errFile_.c_str());
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args) {
    int pipeFds[2];
    // Close-on-exec, so no other child holds this pipe open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    char errTemplate[] = "/tmp/taxi-child-XXXXXX";
    int errFd = mkostemp(errTemplate, O_CLOEXEC);
    if (!errFile_.empty()) unlink(errFile_.c_str());
    errFile_ = errTemplate;
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    // argv points into the strings of all, so all must not change before execv(). Both are built
    // before fork(), which leaves the child nothing to allocate.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The child goes when the test does, even when the test crashes.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before prctl() would trigger no death signal; a changed parent id
        // reveals that case.
        if (getppid() != parent) _exit(127);
        // Copies made by dup2() do not inherit close-on-exec, so they survive execv() while the
        // original descriptors close.
        dup2(pipeFds[1], STDOUT_FILENO);
        if (errFd >= 0) dup2(errFd, STDERR_FILENO);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // With this write end still open, read() would never report the end of the child's output.
    close(pipeFds[1]);
    if (errFd >= 0) close(errFd);
    if (pid_ < 0) {
        close(pipeFds[0]);
        return false;
    }
    out_ = pipeFds[0];
    return true;
}

std::string ChildProcess::readLine(double timeoutSeconds) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (true) {
        if (auto nl = buffered_.find('\n'); nl != std::string::npos) {
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return line;
        }
        if (out_ < 0) return {};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return {};
        pollfd p{out_, POLLIN, 0};
        // A timeout or an interrupting signal goes back to the top, where the deadline decides.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) {
            close(out_);
            out_ = -1;
            continue;
        }
        buffered_.append(buf, static_cast<size_t>(n));
    }
}

std::string ChildProcess::waitForLine(const std::string& text, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const double left =
            std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        std::string line = readLine(left);
        if (line.find(text) != std::string::npos) return line;
        // A blank line from the child is empty too, so the closed pipe is checked as well.
        if (line.empty() && out_ < 0) return {};
    }
    return {};
}

int ChildProcess::wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    // Clearing pid_ keeps a later kill() from signalling a process that has reused the number.
    pid_ = -1;
    if (out_ >= 0) close(out_), out_ = -1;
    buffered_.clear();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ChildProcess::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    return wait();
}

void ChildProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait();
}

std::string ChildProcess::errorOutput() const {
    std::ifstream f(errFile_);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

int freeLoopbackPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname() then reads back.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = -1;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

}  // namespace testsupport

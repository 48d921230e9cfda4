// A program started by a test and stopped when the test ends: its standard output is read line by
// line (with a time limit), so a server's "listening on" line tells the test its port.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Starts program with args; stderr is kept in a file so a failure can show it.
    bool start(const std::string& program, const std::vector<std::string>& args);
    // The next line of its output, or empty after timeoutSeconds or when it closed its output.
    std::string readLine(double timeoutSeconds);
    // Reads lines until one contains text; that line, or empty.
    std::string waitForLine(const std::string& text, double timeoutSeconds);
    // SIGTERM and wait; the exit code (-1 when it did not exit normally).
    int stop();
    // SIGKILL and wait, like a crash.
    void kill();
    bool running() const { return pid_ > 0; }
    std::string errorOutput() const;

private:
    int wait();
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffered_;
    std::string errFile_;
};

// A TCP port on 127.0.0.1 that was free a moment ago (for programs that cannot pick their own).
int freeLoopbackPort();

}  // namespace testsupport

// The engine log: three levels, a console sink and capture sinks for tests.
//   eng::log::info("SaveManager: Saved to " + path);
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Debug is developer chatter (per-object events many times a minute): captured, but printed only
// when the console level is set to it.
enum class LogLevel { Debug = -1, Info = 0, Warning = 1, Error = 2, Off = 3 };

namespace log {
void debug(std::string_view line);
void info(std::string_view line);
void warning(std::string_view line);
void error(std::string_view line);
void write(LogLevel level, std::string_view line);
// Lines below this level are not printed to the console (captures still see every line).
void setConsoleLevel(LogLevel level);
LogLevel consoleLevel();
// "debug", "info", "warning", "error", "off"; false for anything else.
bool parseLevel(std::string_view text, LogLevel& out);
}  // namespace log

struct LogEntry {
    LogLevel level;
    std::string text;
};

// Collects every line logged while it lives (nesting allowed).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<LogEntry>& entries() const { return entries_; }
    bool contains(std::string_view text) const;          // a line equal to text
    bool containsPrefix(std::string_view prefix) const;  // a line starting with prefix
    bool containsSubstring(std::string_view part) const;
    int count(std::string_view text) const;
    void clear() { entries_.clear(); }

private:
    friend void log::write(LogLevel, std::string_view);
    std::vector<LogEntry> entries_;
};

}  // namespace eng

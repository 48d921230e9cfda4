// Console output and capture of log lines.
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace eng {
namespace {
// Sends log lines to registered captures and to the console. The level functions all go through
// write, which first stores the line in the captures and then applies the console threshold held
// here. A LogCapture registers itself on construction and removes itself on destruction, so it
// records what is logged during its lifetime.
LogLevel g_console = LogLevel::Info;
// A function-local static, so the list exists even if a capture is created during static
// initialization.
std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> c;
    return c;
}
}  // namespace

namespace log {
void write(LogLevel level, std::string_view line) {
    // Runs before the level test, so captures also get lines the console hides. The text is copied
    // because line is merely a view.
    for (LogCapture* c : captures()) c->entries_.push_back({level, std::string(line)});
    if (level < g_console) return;
    const char* tag = level == LogLevel::Error     ? "[error] "
                      : level == LogLevel::Warning ? "[warn]  "
                      : level == LogLevel::Debug   ? "[debug] "
                                                   : "[info]  ";
    std::FILE* out = level <= LogLevel::Info ? stdout : stderr;
    // The length is passed explicitly because a string_view need not end in a null character.
    std::fprintf(out, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
    std::fflush(out);
}
void debug(std::string_view line) { write(LogLevel::Debug, line); }
void info(std::string_view line) { write(LogLevel::Info, line); }
void warning(std::string_view line) { write(LogLevel::Warning, line); }
void error(std::string_view line) { write(LogLevel::Error, line); }
void setConsoleLevel(LogLevel level) { g_console = level; }
LogLevel consoleLevel() { return g_console; }
// Matches exact lowercase names; on failure out keeps its old value.
bool parseLevel(std::string_view t, LogLevel& out) {
    if (t == "debug")
        out = LogLevel::Debug;
    else if (t == "info")
        out = LogLevel::Info;
    else if (t == "warning" || t == "warn")
        out = LogLevel::Warning;
    else if (t == "error")
        out = LogLevel::Error;
    else if (t == "off")
        out = LogLevel::Off;
    else
        return false;
    return true;
}
}  // namespace log

// The list holds the object's address, so the destructor must take it out again.
LogCapture::LogCapture() { captures().push_back(this); }
LogCapture::~LogCapture() {
    auto& c = captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }
// Counts entries whose whole text equals the argument, at whatever level; the console tag is not
// part of the text.
int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (auto& e : entries_) n += e.text == text;
    return n;
}
bool LogCapture::containsPrefix(std::string_view p) const {
    for (auto& e : entries_)
        if (e.text.compare(0, p.size(), p) == 0) return true;
    return false;
}
bool LogCapture::containsSubstring(std::string_view p) const {
    for (auto& e : entries_)
        if (e.text.find(p) != std::string::npos) return true;
    return false;
}

}  // namespace eng

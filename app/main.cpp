// Entry point of `taxi`.
#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    // Leaves out the program name.
    std::vector<std::string> args(argv + 1, argv + argc);
    taxi::ParseResult parsed = taxi::parseOptions(args);
    // An error comes before --help and --version, so "--help --bogus" prints the error and returns
    // 2, the code runGame also uses for unusable arguments.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "taxi: %s\n%s", parsed.error.c_str(), taxi::usageText().c_str());
        return 2;
    }
    if (parsed.options.showHelp) {
        std::fputs(taxi::usageText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.showVersion) {
        std::puts(taxi::versionText().c_str());
        return 0;
    }
    return taxi::runGame(parsed.options);
}

// Linked into every test binary: the headless video and audio drivers, set before any library reads
// them (a developer's own settings win).
#include <cstdlib>

namespace {
const int kEnvironmentReady = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    return 0;
}();
}  // namespace

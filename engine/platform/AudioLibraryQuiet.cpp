// Silences OpenAL Soft's log and ALSA's error printer.
#include "engine/platform/AudioLibraryQuiet.h"

#include <dlfcn.h>

#include <cstdlib>

namespace eng {
namespace {

// ALSA's handler type (alsa/error.h), declared here so the engine needs no ALSA headers: OpenAL
// Soft loads the library at run time, and so do we, getting the same copy.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietAudioLibraries() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // Kept open for the whole run, so the handler stays installed.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&ignoreAlsaError);
}

}  // namespace eng

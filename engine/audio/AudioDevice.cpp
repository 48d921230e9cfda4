// Backend choice with the silent fallback.
#include "engine/audio/AudioDevice.h"

#include "engine/audio/LoopbackAudioDevice.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/Log.h"

namespace eng {

const char* audioBackendName(AudioBackend b) {
    switch (b) {
        case AudioBackend::Silent:
            return "silent";
        case AudioBackend::OpenAL:
            return "openal";
        case AudioBackend::Loopback:
            return "loopback";
    }
    // Reached only by a value outside the enum; with no default case, a compiler can warn when a
    // new backend is left out of the switch.
    return "?";
}

// A successful open returns from inside the switch; a failed one breaks out to the warning and the
// silent device. Loopback falls back the same way as OpenAL, so a caller asking for it may also
// get the silent backend.
std::unique_ptr<AudioDevice> openAudioDevice(AudioBackend backend, const AudioDeviceOptions& options) {
    std::string error;
    switch (backend) {
        case AudioBackend::Silent:
            return std::make_unique<SilentAudioDevice>();
        case AudioBackend::OpenAL:
            if (auto d = OpenAlAudioDevice::open(options.deviceName, error)) {
                log::info("Audio: Playing through '" + d->name() + "'");
                return d;
            }
            break;
        case AudioBackend::Loopback:
            if (auto d =
                    LoopbackAudioDevice::open(options.loopbackSampleRate, options.loopbackChannels, error))
                return d;
            break;
    }
    log::warning("Audio: No sound output (" + error + "); the game runs silent");
    return std::make_unique<SilentAudioDevice>();
}

}  // namespace eng

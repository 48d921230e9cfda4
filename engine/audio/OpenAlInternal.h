// Private to the audio module: the OpenAL Soft state shared by the speaker and loopback backends.
// Never include this from a public header; it pulls in the AL headers.
#pragma once

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace eng {

struct OpenAlImpl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool canPauseDevice = false;
    bool canTellDisconnect = false;
    bool disconnectLogged = false;
    bool paused = false;
    std::string name;

    struct Voice {
        bool live = false;
        ALuint source = 0;
        AudioClipPtr clip;
        float length = 0.0f;
    };
    std::vector<Voice> voices;  // index = id - 1
    std::vector<VoiceId> freeIds;
    int live = 0;

    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };
    std::unordered_map<uint64_t, Buffer> buffers;
    int framesSincePrune = 0;
    int framesSinceConnectCheck = 0;

    ~OpenAlImpl();
    void makeCurrent() const;
    // Applies the listener set-up every context of ours uses (no AL distance model: attenuation is
    // computed by the engine).
    void configureContext();
    Voice* find(VoiceId v);
    // The AL buffer holding the clip, uploaded on first use; 0 for an empty clip or on failure.
    ALuint bufferFor(const AudioClipPtr& clip);
    void pruneBuffers();
};

// Creates the context on an opened device; false (and the device closed) on failure.
bool createOpenAlContext(OpenAlImpl& impl, const ALCint* attributes, std::string& error);

std::string alcErrorText(ALCenum code);

}  // namespace eng

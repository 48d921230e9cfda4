// OpenAL Soft voices and buffers. Every call makes our context current first, because a test may
// run several devices (a speaker one and loopback ones) in one process.
#include "engine/audio/OpenAlAudioDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/OpenAlInternal.h"
#include "engine/core/Log.h"
#include "engine/platform/AudioLibraryQuiet.h"

namespace eng {

// ---------------------------------------------------------------- shared OpenAL state

std::string alcErrorText(ALCenum code) {
    switch (code) {
        case ALC_NO_ERROR:
            return "no error";
        case ALC_INVALID_DEVICE:
            return "invalid device";
        case ALC_INVALID_CONTEXT:
            return "invalid context";
        case ALC_INVALID_ENUM:
            return "invalid enum";
        case ALC_INVALID_VALUE:
            return "invalid value";
        case ALC_OUT_OF_MEMORY:
            return "out of memory";
        default: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "error 0x%x", static_cast<unsigned>(code));
            return buf;
        }
    }
}

// Tears down in dependency order: sources, buffers, context, device. OpenAL refuses to delete a
// buffer that is still attached to a source, so each source is stopped and detached first. Either
// handle may be null when opening failed halfway.
OpenAlImpl::~OpenAlImpl() {
    if (context) {
        makeCurrent();
        for (Voice& v : voices)
            if (v.live && v.source) {
                alSourceStop(v.source);
                alSourcei(v.source, AL_BUFFER, 0);
                alDeleteSources(1, &v.source);
            }
        for (auto& [id, b] : buffers)
            if (b.buffer) alDeleteBuffers(1, &b.buffer);
        // A context must not be current when it is destroyed. If another device's context is
        // current by now, it is left alone.
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
}

void OpenAlImpl::makeCurrent() const {
    // Switches only when another context is current, so calling this before every operation costs
    // little.
    if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
}

void OpenAlImpl::configureContext() {
    makeCurrent();
    // Distance and Doppler are already worked into the gain and pitch that each voice receives.
    // OpenAL's own models are switched off so that they are not applied twice.
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
    alListener3f(AL_POSITION, 0, 0, 0);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, 1.0f);
    alGetError();
}

// Expects impl.device to be open. On failure it closes that device and clears the handle, so
// callers only have to return; on success the context is current and configured.
bool createOpenAlContext(OpenAlImpl& impl, const ALCint* attributes, std::string& error) {
    impl.context = alcCreateContext(impl.device, attributes);
    if (!impl.context) {
        error = "could not create an audio context (" + alcErrorText(alcGetError(impl.device)) + ")";
        alcCloseDevice(impl.device);
        impl.device = nullptr;
        return false;
    }
    impl.configureContext();
    return true;
}

// Ids start at 1, so voice 3 lives in voices[2] and 0 means no voice. Unknown and destroyed ids
// give null, which the voice methods treat as nothing to do.
OpenAlImpl::Voice* OpenAlImpl::find(VoiceId v) {
    if (v == 0 || v > voices.size() || !voices[v - 1].live) return nullptr;
    return &voices[v - 1];
}

// Uploads each clip once and shares the buffer between voices, keyed by clip id. Returns 0,
// OpenAL's "no buffer", for a missing or empty clip or a failed upload; failures are not stored,
// so the next call tries again.
ALuint OpenAlImpl::bufferFor(const AudioClipPtr& clip) {
    if (!clip || clip->sampleCount() == 0) return 0;
    auto it = buffers.find(clip->id());
    if (it != buffers.end()) return it->second.buffer;
    // OpenAL keeps an error until it is read. Reading it here makes sure the check below reports
    // on alGenBuffers and not on some earlier call.
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(b, AL_FORMAT_MONO16, clip->samples().data(),
                 static_cast<ALsizei>(clip->samples().size() * sizeof(int16_t)), clip->sampleRate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return 0;
    }
    // The table refers to the clip weakly, so it does not keep the clip alive and pruneBuffers can
    // tell when its last user is gone.
    buffers[clip->id()] = Buffer{clip, b};
    return b;
}

void OpenAlImpl::pruneBuffers() {
    // A clip nobody holds any more is attached to no voice (voices keep their clip alive).
    for (auto it = buffers.begin(); it != buffers.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            // erase returns the next entry, so the loop advances itself only when nothing was
            // removed.
            it = buffers.erase(it);
        } else {
            ++it;
        }
    }
    alGetError();
}

// ---------------------------------------------------------------- the device

OpenAlAudioDevice::OpenAlAudioDevice(std::unique_ptr<OpenAlImpl> impl) : impl_(std::move(impl)) {}
OpenAlAudioDevice::~OpenAlAudioDevice() = default;

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::open(const std::string& deviceName,
                                                           std::string& error) {
    quietAudioLibraries();
    auto impl = std::make_unique<OpenAlImpl>();
    impl->device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!impl->device) {
        error =
            deviceName.empty() ? "no default output device" : "output device '" + deviceName + "' not found";
        return nullptr;
    }
    const ALCchar* n = nullptr;
    // The extended query gives the full name of the output; without that extension, or if it
    // returns nothing, the plain device name is used.
    if (alcIsExtensionPresent(impl->device, "ALC_ENUMERATE_ALL_EXT"))
        n = alcGetString(impl->device, ALC_ALL_DEVICES_SPECIFIER);
    if (!n) n = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
    impl->name = n ? n : "OpenAL";
    impl->canPauseDevice = alcIsExtensionPresent(impl->device, "ALC_SOFT_pause_device");
    impl->canTellDisconnect = alcIsExtensionPresent(impl->device, "ALC_EXT_disconnect");
    // Room for every car's engine layers, the voices and the effect pool.
    const ALCint attrs[] = {ALC_MONO_SOURCES, 512, ALC_STEREO_SOURCES, 4, 0};
    if (!createOpenAlContext(*impl, attrs, error)) return nullptr;
    return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(std::move(impl)));
}

std::string OpenAlAudioDevice::name() const { return impl_->name; }

// Returns 0 when OpenAL cannot provide another source, for example when its source limit is
// reached. Nothing is recorded in that case, and the other methods accept the 0 and ignore it.
VoiceId OpenAlAudioDevice::createVoice() {
    OpenAlImpl& m = *impl_;
    m.makeCurrent();
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR || s == 0) return 0;
    // Positions are relative to the listener, who stays at the origin. setParams can therefore
    // place a voice one unit away in its pan direction without knowing where the listener is in
    // the world.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0, 0, -1);
    // OpenAL limits a source's gain to 1 by default. Raising the limit to 4 matches the clamp in
    // setParams, so volumes above 1 take effect.
    alSourcef(s, AL_MAX_GAIN, 4.0f);
    alSourcef(s, AL_GAIN, 1.0f);
    alGetError();
    VoiceId id;
    if (!m.freeIds.empty()) {
        // Ids of destroyed voices are used again, so a caller must forget an id once it has
        // destroyed the voice, or it may end up controlling someone else's.
        id = m.freeIds.back();
        m.freeIds.pop_back();
    } else {
        m.voices.emplace_back();
        id = static_cast<VoiceId>(m.voices.size());
    }
    m.voices[id - 1] = OpenAlImpl::Voice{true, s, nullptr, 0.0f};
    ++m.live;
    return id;
}

// Destroying the same voice twice is harmless: the slot is reset to not live, so the second call
// finds nothing and the id enters the free list only once.
void OpenAlAudioDevice::destroyVoice(VoiceId v) {
    OpenAlImpl& m = *impl_;
    OpenAlImpl::Voice* x = m.find(v);
    if (!x) return;
    m.makeCurrent();
    alSourceStop(x->source);
    alSourcei(x->source, AL_BUFFER, 0);
    alDeleteSources(1, &x->source);
    alGetError();
    *x = OpenAlImpl::Voice{};
    m.freeIds.push_back(v);
    --m.live;
}

void OpenAlAudioDevice::setClip(VoiceId v, AudioClipPtr clip) {
    OpenAlImpl& m = *impl_;
    OpenAlImpl::Voice* x = m.find(v);
    if (!x) return;
    m.makeCurrent();
    // OpenAL refuses to change the buffer of a playing or paused source, so the voice is stopped
    // first. The caller has to call play again after changing the clip.
    alSourceStop(x->source);
    ALuint b = m.bufferFor(clip);
    alSourcei(x->source, AL_BUFFER, static_cast<ALint>(b));
    alGetError();
    // The length is read before the clip is moved from. Holding the clip in the voice keeps its
    // buffer from being pruned while it is attached; without a buffer the voice has no clip, and
    // play ignores it.
    x->length = b ? clip->length() : 0.0f;
    x->clip = b ? std::move(clip) : nullptr;
}

void OpenAlAudioDevice::setParams(VoiceId v, const VoiceParams& p) {
    OpenAlImpl& m = *impl_;
    OpenAlImpl::Voice* x = m.find(v);
    if (!x) return;
    m.makeCurrent();
    float gain = std::isfinite(p.gain) ? std::clamp(p.gain, 0.0f, 4.0f) : 0.0f;
    // OpenAL only accepts a pitch above zero, while spatialize can produce exactly 0. Such a voice
    // creeps along at a thousandth of its speed instead of keeping its previous pitch.
    float pitch = std::isfinite(p.pitch) ? std::clamp(p.pitch, 0.001f, 8.0f) : 1.0f;
    alSourcef(x->source, AL_GAIN, gain);
    alSourcef(x->source, AL_PITCH, pitch);
    alSourcei(x->source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    Vec3 d = p.direction;
    // A zero or non-finite direction would put the source on top of the listener or at an invalid
    // position, so it is heard from straight ahead.
    if (!d.isFinite() || !(d.sqrLength() > 1e-12f)) d = Vec3{0, 0, 1};
    // Our +Z ahead is OpenAL's -Z.
    alSource3f(x->source, AL_POSITION, d.x, d.y, -d.z);
    alGetError();
}

// Resumes a paused voice where it was held and starts a stopped one from the beginning. On a voice
// that is already playing, OpenAL restarts from the beginning.
void OpenAlAudioDevice::play(VoiceId v) {
    OpenAlImpl& m = *impl_;
    OpenAlImpl::Voice* x = m.find(v);
    if (!x || !x->clip) return;
    m.makeCurrent();
    alSourcePlay(x->source);
    alGetError();
}

void OpenAlAudioDevice::pause(VoiceId v) {
    OpenAlImpl& m = *impl_;
    OpenAlImpl::Voice* x = m.find(v);
    if (!x) return;
    m.makeCurrent();
    // The starting value stands if the query fails, so a voice whose state cannot be read is left
    // as it is.
    ALint st = AL_STOPPED;
    alGetSourcei(x->source, AL_SOURCE_STATE, &st);
    if (st == AL_PLAYING) alSourcePause(x->source);
    alGetError();
}

void OpenAlAudioDevice::stop(VoiceId v) {
    OpenAlImpl& m = *impl_;
    OpenAlImpl::Voice* x = m.find(v);
    if (!x) return;
    m.makeCurrent();
    alSourceStop(x->source);
    // Rewinding returns the source to its initial state at offset zero, so the next play starts
    // from the beginning. state() reports that initial state as Stopped too.
    alSourceRewind(x->source);
    alGetError();
}

VoiceState OpenAlAudioDevice::state(VoiceId v) const {
    OpenAlImpl& m = *impl_;
    OpenAlImpl::Voice* x = m.find(v);
    if (!x) return VoiceState::Stopped;
    m.makeCurrent();
    ALint st = AL_STOPPED;
    alGetSourcei(x->source, AL_SOURCE_STATE, &st);
    alGetError();
    if (st == AL_PLAYING) return VoiceState::Playing;
    if (st == AL_PAUSED) return VoiceState::Paused;
    return VoiceState::Stopped;
}

// The position is in seconds of the clip's own time, so it advances faster or slower with the
// pitch.
float OpenAlAudioDevice::time(VoiceId v) const {
    OpenAlImpl& m = *impl_;
    OpenAlImpl::Voice* x = m.find(v);
    if (!x || !x->clip) return 0.0f;
    m.makeCurrent();
    ALfloat t = 0.0f;
    alGetSourcef(x->source, AL_SEC_OFFSET, &t);
    alGetError();
    return std::isfinite(t) ? t : 0.0f;
}

void OpenAlAudioDevice::setTime(VoiceId v, float seconds) {
    OpenAlImpl& m = *impl_;
    OpenAlImpl::Voice* x = m.find(v);
    if (!x || !x->clip || !std::isfinite(seconds)) return;
    m.makeCurrent();
    // An offset at or past the end is refused by AL; stay one sample short of it.
    float last = std::max(0.0f, x->length - 1.0f / static_cast<float>(x->clip->sampleRate()));
    // For a clip of 1 s at 44100 Hz the latest position is about 0.99998 s, so a request for 1 s
    // or more lands on the final sample, and a negative one on the start.
    alSourcef(x->source, AL_SEC_OFFSET, std::clamp(seconds, 0.0f, last));
    alGetError();
}

int OpenAlAudioDevice::voiceCount() const { return impl_->live; }

void OpenAlAudioDevice::setMasterGain(float gain) {
    impl_->makeCurrent();
    // Uses the listener gain, which scales all voices of this context at once and leaves their own
    // gains untouched.
    alListenerf(AL_GAIN, std::isfinite(gain) ? std::max(0.0f, gain) : 0.0f);
    alGetError();
}

void OpenAlAudioDevice::setPaused(bool paused) {
    OpenAlImpl& m = *impl_;
    if (m.paused == paused) return;
    m.paused = paused;
    // A loopback device has no output running by itself to halt. It is held by the flag alone,
    // which LoopbackAudioDevice::update reads before mixing.
    if (m.loopback || !m.canPauseDevice) return;
    if (paused)
        alcDevicePauseSOFT(m.device);
    else
        alcDeviceResumeSOFT(m.device);
}

bool OpenAlAudioDevice::paused() const { return impl_->paused; }

void OpenAlAudioDevice::update(float) {
    OpenAlImpl& m = *impl_;
    // An unplugged headset or a lost sound server stops every voice; the game goes on silent.
    if (m.canTellDisconnect && !m.disconnectLogged && ++m.framesSinceConnectCheck >= 60) {
        m.framesSinceConnectCheck = 0;
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(m.device, ALC_CONNECTED, 1, &connected);
        if (connected == ALC_FALSE) {
            m.disconnectLogged = true;
            log::warning("Audio: The sound output '" + m.name + "' was disconnected; the game runs silent");
        }
    }
    // Looking through all buffers every frame would be wasted work, so it happens every 120
    // updates. The memory of a released clip's buffer may therefore stay in use for up to that
    // long.
    if (++m.framesSincePrune >= 120) {
        m.framesSincePrune = 0;
        m.makeCurrent();
        m.pruneBuffers();
    }
}

}  // namespace eng

// Loopback mixing through ALC_SOFT_loopback.
#include "engine/audio/LoopbackAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/OpenAlInternal.h"

namespace eng {

LoopbackAudioDevice::LoopbackAudioDevice(std::unique_ptr<OpenAlImpl> impl, int sampleRate, int channels)
    : OpenAlAudioDevice(std::move(impl)), sampleRate_(sampleRate), channels_(channels) {}

// Out-of-range arguments are adjusted rather than refused: the rate is clamped, and any channel
// count other than 2 becomes mono. The finished device reports the adjusted values, not the
// requested ones.
std::unique_ptr<LoopbackAudioDevice> LoopbackAudioDevice::open(int sampleRate, int channels,
                                                               std::string& error) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "the OpenAL loopback extension is missing";
        return nullptr;
    }
    sampleRate = std::clamp(sampleRate, 8000, 192000);
    channels = channels == 2 ? 2 : 1;
    auto impl = std::make_unique<OpenAlImpl>();
    impl->loopback = true;
    impl->name = "Loopback";
    impl->device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!impl->device) {
        error = "could not open a loopback device";
        return nullptr;
    }
    ALCenum layout = channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
    if (!alcIsRenderFormatSupportedSOFT(impl->device, sampleRate, layout, ALC_FLOAT_SOFT)) {
        error = "the loopback device cannot mix this format";
        alcCloseDevice(impl->device);
        // Cleared after closing, because the OpenAlImpl destructor closes any device that is still
        // set.
        impl->device = nullptr;
        return nullptr;
    }
    // Key and value pairs ended by a zero. The layout and float type must match what renderInto
    // allocates, as OpenAL writes straight into that memory. HRTF is off so that its filtering
    // does not alter the measured levels.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            layout,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            sampleRate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            ALC_MONO_SOURCES,
                            512,
                            ALC_STEREO_SOURCES,
                            4,
                            0};
    // On failure createOpenAlContext has already closed the device and filled in error, so there
    // is nothing left to release here.
    if (!createOpenAlContext(*impl, attrs, error)) return nullptr;
    return std::unique_ptr<LoopbackAudioDevice>(
        new LoopbackAudioDevice(std::move(impl), sampleRate, channels));
}

// Appends to out and keeps what is already there, which lets captured audio grow from update to
// update. The size counts samples, so it is frames times channels.
void LoopbackAudioDevice::renderInto(std::vector<float>& out, int frames) {
    if (frames <= 0) return;
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(frames) * static_cast<size_t>(channels_));
    impl_->makeCurrent();
    // OpenAL ramps a changed gain over one mixing call; short calls keep that ramp short (about
    // 5 ms), so what a test measures right after a change is already the new level.
    for (int done = 0; done < frames;) {
        // 600 frames are mixed as 256, 256 and 88. The write position advances by done times
        // channels, because the samples are interleaved.
        int n = std::min(frames - done, kChunkFrames);
        alcRenderSamplesSOFT(impl_->device, out.data() + at + static_cast<size_t>(done) * channels_, n);
        done += n;
    }
}

std::vector<float> LoopbackAudioDevice::render(int frames) {
    std::vector<float> out;
    renderInto(out, std::max(0, frames));
    return out;
}

std::vector<float> LoopbackAudioDevice::renderSeconds(float seconds) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // lengths.
    if (!(seconds > 0.0f)) return {};
    return render(static_cast<int>(std::lround(static_cast<double>(seconds) * sampleRate_)));
}

void LoopbackAudioDevice::update(float realSeconds) {
    // The base update runs even while paused, so unused buffers are still pruned then.
    OpenAlAudioDevice::update(realSeconds);
    if (paused() || !(realSeconds > 0.0f)) return;
    // A stalled frame mixes at most a few seconds; the rest is dropped like a real device would.
    pendingFrames_ += std::min(static_cast<double>(realSeconds), 4.0) * sampleRate_;
    // Only whole frames can be mixed, and the fraction is carried over so that no time is lost. At
    // 44100 Hz, 0.016 s is 705.6 frames: the first update mixes 705, the second 706, and 0.2
    // remains.
    int frames = static_cast<int>(pendingFrames_);
    pendingFrames_ -= frames;
    if (capture_) {
        renderInto(captured_, frames);
    } else {
        // The mix is made even when nobody captures it, because voices on a loopback device only
        // move forward when samples are rendered. Clearing the scratch buffer keeps its memory for
        // the next frame.
        scratch_.clear();
        renderInto(scratch_, frames);
    }
}

}  // namespace eng

// RIFF WAVE: a "fmt " chunk and a "data" chunk among others we skip.
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace eng::wav {

namespace {
// Loads PCM WAVE files as mono clips and saves samples as 16-bit PCM. readClip takes the whole
// file into memory, walks its chunks up to the sound data and averages the channels; on failure it
// returns null and fills in error. Both writers end in writePcm, which builds the complete file in
// memory before writing it. Numbers are split and joined byte by byte, so the machine's own byte
// order does not matter.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

uint32_t u32At(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t u16At(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

AudioClipPtr readClip(const std::string& path, const std::string& name, std::string& error) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = "cannot open " + path;
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    unsigned char buf[8192];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) {
        bytes.insert(bytes.end(), buf, buf + n);
        // Checked per block, so an oversized file is given up soon after 64 MiB and not read to
        // its end.
        if (bytes.size() > (64u << 20)) {
            error = path + " is too large for a clip";
            return nullptr;
        }
    }
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = path + " is not a WAVE file";
        return nullptr;
    }
    int channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    size_t dataBytes = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        size_t size = u32At(chunk + 4);
        size_t avail = bytes.size() - at - 8;
        // The fields read below end 24 bytes into the chunk, so both the stated size and the bytes
        // really there must cover them. A shorter chunk is skipped, which leaves rate at 0 and
        // fails the later check.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && avail >= 16) {
            if (u16At(chunk + 8) != 1) {
                error = path + " is not plain PCM";
                return nullptr;
            }
            channels = u16At(chunk + 10);
            rate = static_cast<int>(u32At(chunk + 12));
            bits = u16At(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The walk ends here, so the format chunk has to come first; otherwise channels is
            // still 0 and the file is refused.
            data = chunk + 8;
            dataBytes = std::min(size, avail);  // streamed files give a placeholder size
            break;
        }
        // Chunks are padded to an even length: a size of 3 takes 8 + 3 + 1 = 12 bytes.
        at += 8 + size + (size & 1);
    }
    if (!data || channels < 1 || rate < 1000 || rate > 384000 || (bits != 16 && bits != 8)) {
        error = path + " has no usable PCM sound";
        return nullptr;
    }
    const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
    // Drops an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames of 4 bytes.
    const size_t frames = dataBytes / frameBytes;
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) {
            const unsigned char* s = data + i * frameBytes + static_cast<size_t>(c) * (bits / 8);
            // 8-bit samples are unsigned with silence at 128, so 0 becomes -32768 and 255 becomes
            // 32512. 16-bit ones are signed already.
            sum += bits == 16 ? static_cast<int16_t>(u16At(s)) : (static_cast<int>(s[0]) - 128) * 256;
        }
        // An average cannot leave the 16-bit range, and the sum fits an int even with 65535
        // channels.
        samples[i] = static_cast<int16_t>(sum / channels);
    }
    return std::make_shared<AudioClip>(name, std::move(samples), rate);
}

namespace {
// count is the number of samples over all channels, not of frames.
bool writePcm(const std::string& path, const int16_t* pcm, size_t count, int channels, int sampleRate) {
    if (channels < 1 || sampleRate < 1) return false;
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    std::vector<unsigned char> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<unsigned char>(v));
        out.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    const auto bytes = static_cast<uint32_t>(count * 2);
    tag("RIFF");
    // This size leaves out the first 8 bytes of the file: 4 for WAVE, 24 for the format chunk and
    // 8 for the data header make 36.
    u32(36 + bytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<uint32_t>(channels));
    u32(static_cast<uint32_t>(sampleRate));
    u32(static_cast<uint32_t>(sampleRate * channels * 2));
    u16(static_cast<uint32_t>(channels * 2));
    u16(16);
    tag("data");
    u32(bytes);
    out.reserve(out.size() + count * 2);
    for (size_t i = 0; i < count; ++i) u16(static_cast<uint16_t>(pcm[i]));
    bool ok = std::fwrite(out.data(), 1, out.size(), f.get()) == out.size();
    // Buffered bytes may fail to reach the disk only on closing, so that result counts too.
    // release() keeps the deleter from closing the file twice, and fclose comes before ok so that
    // it runs after a failed write as well.
    return std::fclose(f.release()) == 0 && ok;
}
}  // namespace

bool writeFloats(const std::string& path, const std::vector<float>& interleaved, int channels,
                 int sampleRate) {
    std::vector<int16_t> pcm(interleaved.size());
    for (size_t i = 0; i < interleaved.size(); ++i) {
        // NaN and infinities become silence, as lround has no usable result for them.
        float v = std::isfinite(interleaved[i]) ? std::clamp(interleaved[i], -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps both ends in range: 1 gives 32767 and -1 gives -32767.
        pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return writePcm(path, pcm.data(), pcm.size(), channels, sampleRate);
}

bool writeClip(const std::string& path, const AudioClip& clip) {
    return writePcm(path, clip.samples().data(), clip.samples().size(), 1, clip.sampleRate());
}

}  // namespace eng::wav

// PNG encoding (each row filtered with "up" or "none", whichever is smaller) and decoding.
#include "engine/render/PngWriter.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace eng {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

uint32_t get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t n) {
    put32(out, static_cast<uint32_t>(n));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (n) out.insert(out.end(), data, data + n);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(n + 4));
    put32(out, static_cast<uint32_t>(crc));
}

int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

std::vector<uint8_t> encodePng(int width, int height, const uint8_t* rgba) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || !rgba) return out;
    const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    out.insert(out.end(), sig, sig + 8);
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(width));
    put32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", ihdr.data(), ihdr.size());

    size_t stride = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * height);
    std::vector<uint8_t> up(stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba + stride * y;
        // "Up" suits rendered pictures (large flat areas); keep "none" where it is no better.
        long sumNone = 0, sumUp = 0;
        for (size_t i = 0; i < stride; ++i) {
            up[i] = static_cast<uint8_t>(row[i] - (y ? row[i - stride] : 0));
            sumNone += row[i] < 128 ? row[i] : 256 - row[i];
            sumUp += up[i] < 128 ? up[i] : 256 - up[i];
        }
        if (y > 0 && sumUp < sumNone) {
            raw.push_back(2);
            raw.insert(raw.end(), up.begin(), up.end());
        } else {
            raw.push_back(0);
            raw.insert(raw.end(), row, row + stride);
        }
    }
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
    chunk(out, "IDAT", z.data(), zlen);
    chunk(out, "IEND", nullptr, 0);
    return out;
}

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error) {
    std::vector<uint8_t> data = encodePng(width, height, rgba);
    if (data.empty()) {
        if (error) *error = "nothing to encode";
        return false;
    }
    // Written beside the target and renamed, so a failed write never leaves half a file.
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot open " + path + " for writing";
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool decodePng(const std::vector<uint8_t>& file, int& width, int& height, std::vector<uint8_t>& rgba,
               std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (file.size() < 8 || std::memcmp(file.data(), sig, 8) != 0) return fail("not a PNG file");
    size_t pos = 8;
    int channels = 0;
    std::vector<uint8_t> z;
    width = height = 0;
    bool ended = false;
    while (pos + 12 <= file.size()) {
        uint32_t n = get32(&file[pos]);
        if (n > file.size() - pos - 12) return fail("chunk runs past the end");
        const uint8_t* type = &file[pos + 4];
        const uint8_t* data = &file[pos + 8];
        uLong crc = crc32(crc32(0L, Z_NULL, 0), type, n + 4);
        if (crc != get32(data + n)) return fail("bad chunk checksum");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (n < 13) return fail("short header");
            width = static_cast<int>(get32(data));
            height = static_cast<int>(get32(data + 4));
            if (data[8] != 8 || data[12] != 0) return fail("only 8-bit, non-interlaced pictures");
            if (data[9] == 6)
                channels = 4;
            else if (data[9] == 2)
                channels = 3;
            else
                return fail("only RGB or RGBA pictures");
            if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return fail("bad size");
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            z.insert(z.end(), data, data + n);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
            break;
        }
        pos += 12 + n;
    }
    if (!ended || channels == 0) return fail("incomplete PNG");
    size_t stride = static_cast<size_t>(width) * channels;
    std::vector<uint8_t> raw((stride + 1) * height);
    uLongf rawLen = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawLen, z.data(), static_cast<uLong>(z.size())) != Z_OK ||
        rawLen != raw.size())
        return fail("bad compressed data");
    std::vector<uint8_t> px(stride * height);
    for (int y = 0; y < height; ++y) {
        uint8_t ft = raw[y * (stride + 1)];
        const uint8_t* in = &raw[y * (stride + 1) + 1];
        uint8_t* row = &px[y * stride];
        const uint8_t* prev = y ? &px[(y - 1) * stride] : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            int a = i >= static_cast<size_t>(channels) ? row[i - channels] : 0;
            int b = prev ? prev[i] : 0;
            int c = (prev && i >= static_cast<size_t>(channels)) ? prev[i - channels] : 0;
            int v = in[i];
            switch (ft) {
                case 0:
                    break;
                case 1:
                    v += a;
                    break;
                case 2:
                    v += b;
                    break;
                case 3:
                    v += (a + b) / 2;
                    break;
                case 4:
                    v += paeth(a, b, c);
                    break;
                default:
                    return fail("bad row filter");
            }
            row[i] = static_cast<uint8_t>(v);
        }
    }
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        rgba[i * 4 + 0] = px[i * channels + 0];
        rgba[i * 4 + 1] = px[i * channels + 1];
        rgba[i * 4 + 2] = px[i * channels + 2];
        rgba[i * 4 + 3] = channels == 4 ? px[i * channels + 3] : 255;
    }
    return true;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePng(data, width, height, rgba, error);
}

}  // namespace eng

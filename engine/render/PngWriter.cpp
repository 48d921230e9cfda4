// PNG encoding and decoding through libpng's simplified interface.
#include "engine/render/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace eng {

// Converts between RGBA pixels and PNG bytes in memory, with file versions layered on top:
// writePng saves what encodePng returns, and readPng loads a whole file and hands it to decodePng.
// Failure shows as an empty vector from encodePng and as false from the others, with the reason in
// error if the caller passed one.
std::vector<uint8_t> encodePng(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // First the size, then the bytes.
    png_alloc_size_t size = 0;
    std::vector<uint8_t> out;
    // With a null buffer libpng only reports the bytes needed in size; the second call writes into
    // a buffer of that length. If it fails, size becomes 0 and the result is empty.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr)) {
        out.resize(size);
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba, 0, nullptr)) size = 0;
        out.resize(size);
    }
    png_image_free(&image);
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
    // fclose flushes buffered bytes, so a full disk may show up only here; it comes first in the
    // expression so that the file is closed even after a short write.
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
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    auto fail = [&](const char* what) {
        // The message lives inside image, so it is copied out before the image is freed.
        if (error) *error = std::string(what) + ": " + image.message;
        png_image_free(&image);
        return false;
    };
    if (file.empty()) {
        if (error) *error = "not a PNG file: empty";
        return false;
    }
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return fail("not a PNG file");
    // Set between the two read calls: the header has filled in the size, and the format decides
    // both the buffer size below and what libpng converts to.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return fail("damaged PNG file");
    // The outputs are assigned only after a complete decode, so a failure leaves the caller's
    // values as they were.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgba = std::move(pixels);
    png_image_free(&image);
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

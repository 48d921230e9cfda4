// PNG files of 8-bit RGBA pictures (libpng): written, and read back from any PNG libpng reads,
// converted to 8-bit RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// rgba: width*height*4 bytes, first row at the top.
std::vector<uint8_t> encodePng(int width, int height, const uint8_t* rgba);
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba,
              std::string* error = nullptr);
// Decodes into rgba (first row at the top). False with a reason for anything it cannot read.
bool decodePng(const std::vector<uint8_t>& file, int& width, int& height, std::vector<uint8_t>& rgba,
               std::string* error = nullptr);
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string* error = nullptr);

}  // namespace eng

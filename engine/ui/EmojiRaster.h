// Colour emoji as pictures: the first emoji of a text drawn from Noto Color Emoji
// (fonts-noto-color-emoji) into an RGBA bitmap, for an image element to show. The plain text
// elements draw no colour glyphs, so an emoji on screen goes through here.
//   EmojiBitmap b;  if (rasterizeEmoji("👑", b)) id = store.createTexture(b.width, b.height, b.rgba.data());
// Without the font, or for a text that holds no glyph of it, the call fails (one log line per run).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct EmojiBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the top, straight alpha
};

bool rasterizeEmoji(std::string_view utf8, EmojiBitmap& out);
std::string emojiFontPath();

}  // namespace eng

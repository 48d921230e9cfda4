// Colour glyphs (CBDT bitmaps) of the emoji font through FreeType.
#include "engine/ui/EmojiRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/AssetFiles.h"
#include "engine/ui/FontLibrary.h"

namespace eng {

namespace {

// Keeps one FreeType face for the emoji font and turns the first usable emoji of a text into an
// RGBA bitmap. The face is opened on first use and the outcome is kept, so a missing font is not
// looked for again. rasterizeEmoji skips code points that yield no colour bitmap and writes to its
// output only when it succeeds.
struct EmojiFace {
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    EmojiFace() {
        if (FT_Init_FreeType(&ft) != 0) {
            ft = nullptr;
            return;
        }
        if (FT_New_Face(ft, emojiFontPath().c_str(), 0, &face) != 0) {
            face = nullptr;
            log::warning("EmojiRaster: no colour emoji font at " + emojiFontPath() +
                         " (fonts-noto-color-emoji); emoji are left out");
            return;
        }
        // The font is bitmap only: pick its (single) strike.
        if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
    }
    ~EmojiFace() {
        // The face goes first, because closing the library also frees its remaining faces.
        if (face) FT_Done_Face(face);
        if (ft) FT_Done_FreeType(ft);
    }
};

EmojiFace& emojiFace() {
    static EmojiFace f;
    return f;
}

}  // namespace

std::string emojiFontPath() { return AssetFiles::font("NotoColorEmoji.ttf"); }

bool rasterizeEmoji(std::string_view utf8, EmojiBitmap& out) {
    EmojiFace& e = emojiFace();
    if (!e.face) return false;
    // Code points are looked up singly, without shaping, so a joined sequence shows just its first
    // drawable part.
    for (char32_t cp : utf8ToU32(utf8)) {
        const FT_UInt index = FT_Get_Char_Index(e.face, cp);
        if (index == 0) continue;
        if (FT_Load_Glyph(e.face, index, FT_LOAD_COLOR | FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bm = e.face->glyph->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) continue;
        out.width = static_cast<int>(bm.width);
        out.height = static_cast<int>(bm.rows);
        out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
        for (int y = 0; y < out.height; ++y) {
            // Rows are pitch bytes apart, which need not equal width times 4.
            const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < out.width; ++x) {
                // Premultiplied BGRA to straight RGBA.
                const uint8_t b = row[x * 4], g = row[x * 4 + 1], r = row[x * 4 + 2], a = row[x * 4 + 3];
                uint8_t* d = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
                // Undoes the alpha multiplication: 100 at alpha 128 becomes 199. Alpha 0 gives 0
                // and avoids a division by zero.
                auto un = [a](uint8_t c) {
                    return a ? static_cast<uint8_t>(std::min(255, c * 255 / a)) : uint8_t{0};
                };
                d[0] = un(r);
                d[1] = un(g);
                d[2] = un(b);
                d[3] = a;
            }
        }
        return true;
    }
    return false;
}

}  // namespace eng

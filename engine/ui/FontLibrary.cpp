// FreeType faces, a shelf-packed glyph atlas and HarfBuzz shaping.
#include "engine/ui/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/platform/AssetFiles.h"

namespace eng {

namespace {
// Opens font faces on demand, picks a face for a character, shapes text runs into positioned glyph
// indices and rasterizes those into shared atlas pages. Impl holds what these steps share: the
// faces, the pixel size last set on each, the pages and the cache of finished glyphs. Shaping and
// rasterizing both set the size first, since they read it from the same face. Pages and cache are
// dropped together, because cached glyphs refer to page textures.
constexpr int kPage = 1024;
// Blank texels on each side of a glyph, so sampling just past its edge doesn't reach a neighbour.
constexpr int kPad = 1;
}  // namespace

// Owns the FreeType and HarfBuzz objects and the page textures, but only borrows the store. The
// destructor still calls the store, so it must outlive this object or be replaced through
// setTextureStore first.
struct FontLibrary::Impl {
    TextureStore* store = nullptr;
    FT_Library ft = nullptr;
    std::string paths[FaceCount];
    FT_Face faces[FaceCount] = {};
    hb_font_t* hb[FaceCount] = {};
    // Set at the first attempt, even a failed one, so a bad font file is opened and logged just
    // once.
    bool tried[FaceCount] = {};
    int sizeSet[FaceCount] = {};

    struct Page {
        TextureId texture = kWhiteTexture;
        bool hasTexture = false;
        // The next free column, the top of the open shelf and the height of its tallest glyph,
        // padding included.
        int shelfX = 0, shelfY = 0, shelfH = 0;
    };
    std::vector<Page> pages;
    std::unordered_map<uint64_t, Glyph> cache;

    ~Impl() {
        for (int i = 0; i < FaceCount; ++i) {
            if (hb[i]) hb_font_destroy(hb[i]);
            if (faces[i]) FT_Done_Face(faces[i]);
        }
        // The library goes after the fonts and faces that depend on it.
        if (ft) FT_Done_FreeType(ft);
        dropPages();
    }
    void dropPages() {
        if (store)
            for (Page& p : pages)
                if (p.hasTexture) store->destroyTexture(p.texture);
        pages.clear();
        cache.clear();
    }
    FT_Face face(int f) {
        if (f < 0 || f >= FaceCount) return nullptr;
        if (!tried[f]) {
            tried[f] = true;
            if (!ft && FT_Init_FreeType(&ft) != 0) {
                ft = nullptr;
                log::error("FontLibrary: FreeType could not start; no text will be drawn");
            }
            if (ft) {
                if (FT_New_Face(ft, paths[f].c_str(), 0, &faces[f]) != 0) {
                    faces[f] = nullptr;
                    log::error("FontLibrary: Cannot load font " + paths[f] + "; its text will not be drawn");
                } else {
                    // HarfBuzz takes its own reference to the face, so the destructor releases
                    // both.
                    hb[f] = hb_ft_font_create_referenced(faces[f]);
                }
            }
        }
        return faces[f];
    }
    void setSize(int f, int px) {
        if (sizeSet[f] == px) return;
        FT_Set_Pixel_Sizes(faces[f], 0, static_cast<FT_UInt>(px));
        // HarfBuzz keeps metrics taken from the face and must be told of the new size, or it would
        // shape at the old one.
        if (hb[f]) hb_ft_font_changed(hb[f]);
        sizeSet[f] = px;
    }
    // Finds room for a w x h bitmap; returns the page index or -1.
    int place(int w, int h, int& x, int& y) {
        if (w + 2 * kPad > kPage || h + 2 * kPad > kPage) return -1;
        // The loop may run one index past the last page, where it adds a blank one. The size check
        // above ensures the glyph fits there, so one call adds at most one page.
        for (size_t i = 0; i < pages.size() + 1; ++i) {
            if (i == pages.size()) {
                Page p;
                if (store) {
                    std::vector<uint8_t> blank(static_cast<size_t>(kPage) * kPage * 4, 0);
                    p.texture = store->createTexture(kPage, kPage, blank.data(), true);
                    p.hasTexture = true;
                }
                pages.push_back(p);
            }
            Page& p = pages[i];
            // Opens a new shelf below when the row is full: at shelfX 1000 a glyph 30 wide needs
            // 1032 of 1024 texels, so a shelf 40 high moves shelfY down by 40.
            if (p.shelfX + w + 2 * kPad > kPage) {
                p.shelfY += p.shelfH;
                p.shelfX = 0;
                p.shelfH = 0;
            }
            if (p.shelfY + h + 2 * kPad > kPage) continue;
            x = p.shelfX + kPad;
            y = p.shelfY + kPad;
            p.shelfX += w + 2 * kPad;
            p.shelfH = std::max(p.shelfH, h + 2 * kPad);
            return static_cast<int>(i);
        }
        return -1;
    }
};

FontLibrary::FontLibrary(TextureStore* store) : impl_(std::make_unique<Impl>()) {
    impl_->store = store;
    for (int i = 0; i < FaceCount; ++i) impl_->paths[i] = defaultPath(static_cast<Face>(i));
}

FontLibrary::~FontLibrary() = default;

std::string FontLibrary::defaultPath(Face f) {
    switch (f) {
        case LatinRegular:
            return AssetFiles::font("DejaVuSans.ttf");
        case LatinBold:
            return AssetFiles::font("DejaVuSans-Bold.ttf");
        case ArabicRegular:
            return AssetFiles::font("NotoSansArabic-Regular.ttf");
        case ArabicBold:
            return AssetFiles::font("NotoSansArabic-Bold.ttf");
        case FaceCount:
            break;
    }
    return {};
}

void FontLibrary::setFontPath(Face f, std::string path) {
    // A path counts only before the face's first use, and even a call to available is such a use.
    if (f < 0 || f >= FaceCount || impl_->tried[f]) return;
    impl_->paths[f] = std::move(path);
}

// Glyph pointers handed out earlier dangle after a change of store, since the cache is emptied.
void FontLibrary::setTextureStore(TextureStore* store) {
    if (store == impl_->store) return;
    impl_->dropPages();
    impl_->store = store;
}

bool FontLibrary::available(Face f) { return impl_->face(f) != nullptr; }

bool FontLibrary::anyAvailable() {
    for (int i = 0; i < FaceCount; ++i)
        if (impl_->face(i)) return true;
    return false;
}

bool FontLibrary::isArabicScript(uint32_t cp) {
    return (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) ||
           (cp >= 0x08A0 && cp <= 0x08FF) || (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}

// Tries the face of the character's own script, then the other one, and returns -1 if neither has
// a glyph. Each bold face must directly follow its regular one in the enum. Regular replaces bold
// only when the bold face can't be loaded, not when it merely lacks the character.
int FontLibrary::faceFor(uint32_t cp, bool bold) {
    int first = isArabicScript(cp) ? ArabicRegular : LatinRegular;
    int second = first == ArabicRegular ? LatinRegular : ArabicRegular;
    for (int base : {first, second}) {
        int f = bold ? base + 1 : base;
        if (bold && !impl_->face(f)) f = base;  // no bold file: regular will do
        FT_Face face = impl_->face(f);
        if (face && FT_Get_Char_Index(face, cp) != 0) return f;
    }
    return -1;
}

uint32_t FontLibrary::glyphIndex(int face, uint32_t cp) {
    FT_Face f = impl_->face(face);
    return f ? FT_Get_Char_Index(f, cp) : 0;
}

// Returns null for a missing face or a size of zero or less. Otherwise the pointer stays valid
// until the pages are dropped, as an unordered_map does not move its elements when it grows.
const FontLibrary::Glyph* FontLibrary::glyph(int face, uint32_t glyphIndex, int pixelSize) {
    FT_Face f = impl_->face(face);
    if (!f || pixelSize <= 0) return nullptr;
    // shape applies the same cap, so advances and bitmaps agree at large sizes.
    pixelSize = std::min(pixelSize, 512);
    // Face, size and glyph index occupy separate bits: face 1, size 16, glyph 5 gives
    // 0x0100001000000005.
    uint64_t key =
        (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(pixelSize) << 32) | glyphIndex;
    auto it = impl_->cache.find(key);
    if (it != impl_->cache.end()) return &it->second;
    Glyph g;
    impl_->setSize(face, pixelSize);
    if (FT_Load_Glyph(f, glyphIndex, FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot slot = f->glyph;
        // FreeType counts in 64ths of a pixel: 640 is 10 pixels.
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        const FT_Bitmap& bm = slot->bitmap;
        int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
        // A space has an advance but no bitmap; it skips the atlas and stays not drawable.
        if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            int x = 0, y = 0;
            int page = impl_->place(w, h, x, y);
            if (page >= 0) {
                std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
                for (int r = 0; r < h; ++r)
                    for (int c = 0; c < w; ++c) {
                        uint8_t v = bm.buffer[r * bm.pitch + c];
                        uint8_t* px = &rgba[(static_cast<size_t>(r) * w + c) * 4];
                        px[0] = px[1] = px[2] = px[3] = v;  // coverage in every channel
                    }
                auto& pg = impl_->pages[page];
                // Without a store the glyph is still packed and gets its metrics, but keeps the
                // page's default texture.
                if (pg.hasTexture) impl_->store->updateTexture(pg.texture, x, y, w, h, rgba.data());
                g.texture = pg.texture;
                g.uv = {static_cast<float>(x) / kPage, static_cast<float>(y) / kPage,
                        static_cast<float>(w) / kPage, static_cast<float>(h) / kPage};
                g.left = static_cast<float>(slot->bitmap_left);
                g.top = static_cast<float>(slot->bitmap_top);
                g.width = static_cast<float>(w);
                g.height = static_cast<float>(h);
                g.drawable = true;
            }
        }
    }
    // Glyphs that failed to load or found no room are cached too, so they are not tried again on
    // every draw.
    return &impl_->cache.emplace(key, g).first->second;
}

std::vector<FontLibrary::ShapedGlyph> FontLibrary::shape(int face, const std::u32string& text, size_t start,
                                                         size_t length, bool rtl, int pixelSize) {
    std::vector<ShapedGlyph> out;
    if (!impl_->face(face) || !impl_->hb[face] || length == 0 || pixelSize <= 0) return out;
    impl_->setSize(face, std::min(pixelSize, 512));
    hb_buffer_t* buf = hb_buffer_create();
    // The whole text is passed along with the range, so letters at the edge of a run can join with
    // neighbours outside it. Cluster values therefore index the whole text, not the run.
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()),
                        static_cast<unsigned>(start), static_cast<int>(length));
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_script_t script = HB_SCRIPT_COMMON;
    // The first character with a script of its own decides: in "12 a" the digits and the space are
    // passed over and Latin is chosen. A run without any falls back on its direction.
    for (size_t i = start; i < start + length && script == HB_SCRIPT_COMMON; ++i) {
        hb_script_t s = hb_unicode_script(hb_unicode_funcs_get_default(), text[i]);
        if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) script = s;
    }
    if (script == HB_SCRIPT_COMMON) script = rtl ? HB_SCRIPT_ARABIC : HB_SCRIPT_LATIN;
    hb_buffer_set_script(buf, script);
    hb_buffer_set_language(buf, hb_language_from_string(script == HB_SCRIPT_ARABIC ? "fa" : "en", -1));
    hb_shape(impl_->hb[face], buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    out.reserve(n);
    // HarfBuzz returns glyphs in visual order, left to right even for right-to-left runs, so the
    // cluster is the way back to the source character. Positions are in 64ths of a pixel, like the
    // face's own.
    for (unsigned i = 0; i < n; ++i)
        out.push_back({info[i].codepoint, info[i].cluster, pos[i].x_advance / 64.0f, pos[i].x_offset / 64.0f,
                       pos[i].y_offset / 64.0f});
    hb_buffer_destroy(buf);
    return out;
}

int FontLibrary::atlasPages() const { return static_cast<int>(impl_->pages.size()); }

// Decodes leniently: each byte that can't start or complete a character yields U+FFFD, and
// decoding resumes at the next byte. For a valid pair, C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
std::u32string utf8ToU32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c >> 4) == 0xE) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Checked before the loop, so a sequence cut off at the end of the text is not read past
        // it.
        bool ok = i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Advances one byte, not len, so a good character after a broken lead byte survives:
            // E2 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// The thresholds are the largest values that fit 1, 2 and 3 bytes, plus one. U+20AC takes three:
// E2 from the top 4 bits, then 82 and AC from 6 bits each.
std::string u32ToUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t ch : s) {
        uint32_t cp = static_cast<uint32_t>(ch);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace eng

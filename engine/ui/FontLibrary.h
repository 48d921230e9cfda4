// The interface's fonts: DejaVu Sans for Latin text and Noto Sans Arabic for Persian (presentation
// forms, Arabic-Indic digits), with fallback between them glyph by glyph; glyphs are rasterised
// with FreeType into atlas textures of the texture store; runs are shaped with HarfBuzz.
// A font that cannot be loaded logs one error and its glyphs are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList2D.h"

namespace eng {

class FontLibrary {
public:
    enum Face { LatinRegular = 0, LatinBold = 1, ArabicRegular = 2, ArabicBold = 3, FaceCount = 4 };

    explicit FontLibrary(TextureStore* store = nullptr);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    static std::string defaultPath(Face f);
    // Replaces a font file before it is first used (tests use it for a missing font).
    void setFontPath(Face f, std::string path);
    void setTextureStore(TextureStore* store);
    bool available(Face f);
    bool anyAvailable();

    static bool isArabicScript(uint32_t cp);
    // The face that draws cp (Arabic script → Arabic face first), or -1 when neither has it.
    int faceFor(uint32_t cp, bool bold);
    uint32_t glyphIndex(int face, uint32_t cp);

    struct Glyph {
        TextureId texture = kWhiteTexture;
        Rect uv;                      // v = 0 at the top
        float left = 0, top = 0;      // bitmap offset from the pen, pixels, y up
        float width = 0, height = 0;  // bitmap size in pixels
        float advance = 0;            // pixels
        bool drawable = false;        // has a bitmap (space has none)
    };
    // Rasterised on first use. Null when the face is missing.
    const Glyph* glyph(int face, uint32_t glyphIndex, int pixelSize);

    // Line metrics for a pixel size (the same for every face so that mixed lines align).
    static float ascender(float size) { return size * 0.95f; }
    static float descender(float size) { return size * 0.3f; }
    static float lineHeight(float size) { return size * 1.25f; }

    struct ShapedGlyph {
        uint32_t glyph = 0;
        uint32_t cluster = 0;                         // index into the text of the first code point it draws
        float advance = 0, xOffset = 0, yOffset = 0;  // pixels
    };
    // Shapes text[start, start+length) with the rest of text as joining context. Glyphs come in
    // visual order (right to left runs reversed).
    std::vector<ShapedGlyph> shape(int face, const std::u32string& text, size_t start, size_t length,
                                   bool rtl, int pixelSize);

    int atlasPages() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// UTF-8 to code points; invalid bytes become U+FFFD.
std::u32string utf8ToU32(std::string_view s);
std::string u32ToUtf8(const std::u32string& s);

}  // namespace eng

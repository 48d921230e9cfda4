// Line breaking and placement of text in a rectangle: plain (code points drawn left to right
// exactly as given) and right-to-left (bidirectional order by FriBidi, shaping by HarfBuzz).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class FontLibrary;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct TextSettings {
    float fontSize = 32.0f;  // canvas units
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;  // break lines at spaces to fit the width
    float lineSpacing = 1.0f;
    float pixelsPerUnit = 1.0f;  // canvas scale: glyphs are rasterised at fontSize × this
    bool rtlBase = true;         // right-to-left text: paragraphs without strong letters read right to left
};

struct LaidGlyph {
    int face = -1;
    uint32_t glyph = 0;
    uint32_t source = 0;             // index of the (first) code point it draws
    float penX = 0, baseline = 0;    // units, in the rectangle's space
    float xOffset = 0, yOffset = 0;  // pixels from shaping
    int pixelSize = 0;
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;  // left to right within each line, lines top to bottom
    int lineCount = 0;
    float width = 0;     // widest line, units
    float height = 0;    // all lines, units
    float fontSize = 0;  // the size used (best fit may shrink it)
    Vec2 caret;          // where typing continues (units), on the last line's baseline
    float caretHeight = 0;
};

// Plain: code points as given, left to right, no joining or reordering.
TextLayout layoutPlainText(FontLibrary& fonts, const std::u32string& text, const TextSettings& s,
                           const Rect& rect);
// Logical text, shaped and ordered for display.
TextLayout layoutRtlText(FontLibrary& fonts, const std::u32string& text, const TextSettings& s,
                         const Rect& rect);

}  // namespace eng

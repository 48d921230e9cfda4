// Plain text: cached layout, best fit by halving, glyph quads from the atlas.
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/ui/FontLibrary.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {
// Compares each field of TextSettings. A field added there must be added here too, or layoutFor
// would keep returning a layout made with the old value.
bool sameSettings(const TextSettings& a, const TextSettings& b) {
    return a.fontSize == b.fontSize && a.bold == b.bold && a.alignment == b.alignment && a.wrap == b.wrap &&
           a.lineSpacing == b.lineSpacing && a.pixelsPerUnit == b.pixelsPerUnit && a.rtlBase == b.rtlBase;
}
}  // namespace

Text::Text() { raycastTarget = false; }

TextSettings Text::settings(float ppu) const {
    TextSettings s;
    s.fontSize = fontSize;
    s.bold = bold;
    s.alignment = alignment;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    s.pixelsPerUnit = ppu;
    s.rtlBase = rightToLeft();
    return s;
}

// Both layoutFor and preferredSize lay out through this virtual method, so an override changes
// drawing and measuring together.
TextLayout Text::build(FontLibrary& fonts, const std::u32string& t, const TextSettings& s,
                       const Rect& rect) const {
    return layoutPlainText(fonts, t, s, rect);
}

// The returned reference points into cache_, so its contents change when a later call with other
// inputs rebuilds the layout.
const TextLayout& Text::layoutFor(FontLibrary& fonts, const Rect& rect, float ppu) {
    TextSettings s = settings(ppu);
    if (cache_.valid && cache_.text == text && sameSettings(cache_.settings, s) && cache_.rect == rect &&
        cache_.bestFit == bestFit && cache_.minSize == minSize && cache_.maxSize == maxSize)
        return cache_.layout;
    std::u32string t = utf8ToU32(text);
    TextLayout result;
    if (bestFit) {
        // Largest whole size in min..max that fits the rectangle.
        int lo = static_cast<int>(std::ceil(std::max(1.0f, minSize)));
        // Keeps hi from falling below lo: with minSize 20 and maxSize 12 both become 20, and the
        // search is skipped.
        int hi = static_cast<int>(std::floor(std::max(static_cast<float>(lo), maxSize)));
        auto fits = [&](const TextLayout& l) {
            return l.height <= rect.height + 0.01f && l.width <= rect.width + 0.01f;
        };
        TextSettings trial = s;
        trial.fontSize = static_cast<float>(lo);
        // The smallest size is laid out before the search, so it remains the result when nothing
        // larger fits, even if it overflows itself.
        result = build(fonts, t, trial, rect);
        while (lo < hi) {
            // Rounding up keeps mid above lo. With lo = 10 and hi = 11, rounding down would give
            // 10 again, and a fit would loop forever.
            int mid = (lo + hi + 1) / 2;
            trial.fontSize = static_cast<float>(mid);
            TextLayout l = build(fonts, t, trial, rect);
            if (fits(l)) {
                lo = mid;
                result = std::move(l);
            } else {
                hi = mid - 1;
            }
        }
        // Both lo and result change together in the search, so this rebuilds only if build reports
        // a fontSize other than the one it was given.
        if (result.fontSize != static_cast<float>(lo)) {
            trial.fontSize = static_cast<float>(lo);
            result = build(fonts, t, trial, rect);
        }
    } else {
        result = build(fonts, t, s, rect);
    }
    cache_ = {text, s, rect, bestFit, minSize, maxSize, true, std::move(result)};
    return cache_.layout;
}

// Bypasses the cache and ignores bestFit: the size is measured at fontSize. With wrapping off,
// only line breaks in the text start new lines.
Vec2 Text::preferredSize(FontLibrary& fonts, float ppu) {
    TextSettings s = settings(ppu);
    s.wrap = false;
    TextLayout l = build(fonts, utf8ToU32(text), s, Rect{0, 0, 1e6f, 1e6f});
    return {l.width, l.height};
}

void Text::populate(UiDrawContext& ctx) {
    if (!ctx.ui) return;
    FontLibrary& fonts = ctx.ui->fonts();
    const TextLayout& l = layoutFor(fonts, ctx.rect, ctx.canvasScale);
    Color c = finalColor(ctx.alpha);
    // The same fallback as in the layout code, so pixel metrics are divided by the scale the pen
    // positions were made with.
    const float ppu = ctx.canvasScale > 1e-6f ? ctx.canvasScale : 1.0f;
    if (c.a > 0.0f) {
        for (const LaidGlyph& g : l.glyphs) {
            const FontLibrary::Glyph* gi = fonts.glyph(g.face, g.glyph, g.pixelSize);
            if (!gi || !gi->drawable) continue;
            // Glyph metrics are pixels and pen positions are units, and y grows upwards. With
            // baseline 100, top 20, height 24, no offset and ppu 2, y1 is 110 and y0 is 98.
            float x0 = g.penX + (gi->left + g.xOffset) / ppu;
            float y1 = g.baseline + (gi->top + g.yOffset) / ppu;
            float x1 = x0 + gi->width / ppu, y0 = y1 - gi->height / ppu;
            const Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            const Rect& u = gi->uv;
            // The bottom corners take the larger v, because v runs downwards in the atlas while y
            // runs upwards here.
            const Vec2 uv[4] = {{u.x, u.yMax()}, {u.xMax(), u.yMax()}, {u.xMax(), u.y}, {u.x, u.y}};
            ctx.quad(p, uv, c, gi->texture, true);
        }
    }
    // Outside the alpha test above, so the caret is still drawn when the text colour is fully
    // transparent.
    if (showCaret) {
        Color cc = caretColor;
        cc.a *= ctx.alpha;
        // At least one pixel wide, so the caret does not vanish at small sizes or scales.
        float w = std::max(1.0f / ppu, l.fontSize * 0.06f);
        // Starts one descender below the baseline; caretHeight is ascender plus descender, so the
        // top ends at the ascender.
        float base = l.caret.y - FontLibrary::descender(l.fontSize);
        const Vec2 p[4] = {{l.caret.x, base},
                           {l.caret.x + w, base},
                           {l.caret.x + w, base + l.caretHeight},
                           {l.caret.x, base + l.caretHeight}};
        const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        ctx.quad(p, uv, cc);
    }
}

}  // namespace eng

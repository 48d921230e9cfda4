// Text layout: both kinds produce lines of shaped glyphs, then share breaking and placement.
#include "engine/ui/TextLayout.h"

#include <fribidi.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/ui/FontLibrary.h"

namespace eng {

namespace {

// One glyph before placement, measured in pixels. source is the code point's index in the whole
// text, not in its paragraph.
struct LineGlyph {
    int face;
    uint32_t glyph;
    uint32_t source;
    float advance;  // pixels
    float xOffset, yOffset;
};
struct Line {
    std::vector<LineGlyph> glyphs;
    float widthPx = 0;
    bool rtl = false;
};

// Code points that get no glyph and no width in plain text. Tab is below 0x20, so it takes no
// space either.
bool invisible(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Glyphs are rasterised at whole pixel sizes: 32 units at scale 1.5 give 48. The result stays
// within 1..512, while line height in place still follows the unrounded fontSize.
int pixelSizeOf(const TextSettings& s) {
    float px = std::nearbyint(s.fontSize * s.pixelsPerUnit);
    return std::clamp(static_cast<int>(px), 1, 512);
}

std::vector<std::u32string> paragraphs(const std::u32string& text) {
    // Starts with one empty paragraph, so empty text still yields a line, and text ending in a
    // break yields an empty last line for the caret.
    std::vector<std::u32string> out(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\r') {
            // Skips the second half of a CR LF pair so that it counts as one break.
            if (i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            out.emplace_back();
        } else if (c == U'\n') {
            out.emplace_back();
        } else {
            out.back().push_back(c);
        }
    }
    return out;
}

// Greedy breaking at spaces over per-code-point advances; returns [begin, end) ranges.
std::vector<std::pair<size_t, size_t>> breakLines(const std::u32string& p, const std::vector<float>& adv,
                                                  bool wrap, float maxPx) {
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0;
    float width = 0;
    size_t lastSpace = std::string::npos;
    for (size_t i = 0; i < p.size(); ++i) {
        // A space never starts a new line, so spaces may hang past the edge. Requiring i > start
        // leaves at least one code point on each wrapped line, so even a zero width makes
        // progress.
        if (wrap && i > start && p[i] != U' ' && width + adv[i] > maxPx + 0.01f) {
            // With advances of 10 and a limit of 35, "aa bb" overflows at index 3 and breaks at
            // the space: [0, 2), then [3, 5). A space at the very start is not used, since it
            // would give an empty line; the break then falls before the current code point.
            if (lastSpace != std::string::npos && lastSpace > start) {
                lines.push_back({start, lastSpace});
                // The space at the break belongs to neither range, so it is not drawn and adds no
                // width.
                start = lastSpace + 1;
            } else {
                lines.push_back({start, i});
                start = i;
            }
            width = 0;
            // Code points after the break have already been passed, so their advances are added up
            // again for the new line.
            for (size_t k = start; k < i; ++k) width += adv[k];
            lastSpace = std::string::npos;
        }
        if (p[i] == U' ') lastSpace = i;
        width += adv[i];
    }
    // Pushed without a condition, so an empty paragraph also produces one line.
    lines.push_back({start, p.size()});
    return lines;
}

// Turns lines measured in pixels into glyph positions in units. Both callers pass at least one
// line, so the caret is set.
TextLayout place(std::vector<Line>& lines, const TextSettings& s, const Rect& rect, bool rtlCaret) {
    TextLayout out;
    out.fontSize = s.fontSize;
    const float ppu = s.pixelsPerUnit > 1e-6f ? s.pixelsPerUnit : 1.0f;
    const float lh = FontLibrary::lineHeight(s.fontSize) * s.lineSpacing;
    const float asc = FontLibrary::ascender(s.fontSize);
    const int px = pixelSizeOf(s);
    out.lineCount = static_cast<int>(lines.size());
    out.height = lh * static_cast<float>(lines.size());
    // Relies on the order of TextAnchor, three columns in each of three rows: MiddleRight is 5,
    // giving column 2 and row 1.
    int col = static_cast<int>(s.alignment) % 3, row = static_cast<int>(s.alignment) / 3;
    // y grows upwards, so top is the upper edge of the block. For a block 60 high in a rectangle
    // from 0 to 100 it is 100, 80 or 60 for upper, middle and lower.
    float top =
        row == 0 ? rect.yMax() : (row == 1 ? rect.center().y + out.height * 0.5f : rect.y + out.height);
    for (size_t li = 0; li < lines.size(); ++li) {
        Line& l = lines[li];
        float w = l.widthPx / ppu;
        out.width = std::max(out.width, w);
        float x = col == 0 ? rect.x : (col == 1 ? rect.x + (rect.width - w) * 0.5f : rect.xMax() - w);
        float baseline = top - lh * static_cast<float>(li) - asc;
        float pen = x;
        for (const LineGlyph& g : l.glyphs) {
            // The pen is already in units, but xOffset and yOffset stay in pixels; Text::populate
            // divides them by the scale.
            out.glyphs.push_back({g.face, g.glyph, g.source, pen, baseline, g.xOffset, g.yOffset, px});
            pen += g.advance / ppu;
        }
        if (li + 1 == lines.size()) {
            // In a right-to-left paragraph typing continues at the left edge of the line,
            // elsewhere at the right. Plain layout passes rtlCaret as false.
            out.caret = {(rtlCaret && l.rtl) ? x : x + w, baseline};
            out.caretHeight = asc + FontLibrary::descender(s.fontSize);
        }
    }
    return out;
}

}  // namespace

TextLayout layoutPlainText(FontLibrary& fonts, const std::u32string& text, const TextSettings& s,
                           const Rect& rect) {
    const int px = pixelSizeOf(s);
    const float ppu = s.pixelsPerUnit > 1e-6f ? s.pixelsPerUnit : 1.0f;
    std::vector<Line> lines;
    uint32_t offset = 0;
    for (const std::u32string& p : paragraphs(text)) {
        std::vector<LineGlyph> gl(p.size());
        std::vector<float> adv(p.size(), 0.0f);
        for (size_t i = 0; i < p.size(); ++i) {
            // Each code point keeps an entry, drawn or not, so gl and adv share the indexes
            // breakLines returns. Face -1 marks entries to leave out.
            gl[i] = {-1, 0, offset + static_cast<uint32_t>(i), 0, 0, 0};
            if (invisible(p[i])) continue;
            int face = fonts.faceFor(p[i], s.bold);
            if (face < 0) continue;
            uint32_t gi = fonts.glyphIndex(face, p[i]);
            const FontLibrary::Glyph* g = fonts.glyph(face, gi, px);
            if (!g) continue;
            gl[i].face = face;
            gl[i].glyph = gi;
            gl[i].advance = g->advance;
            adv[i] = g->advance;
        }
        // The advances are pixels, so the rectangle's width is converted to pixels as well.
        for (auto [a, b] : breakLines(p, adv, s.wrap, rect.width * ppu)) {
            Line l;
            for (size_t i = a; i < b; ++i) {
                if (gl[i].face < 0) continue;
                l.glyphs.push_back(gl[i]);
                l.widthPx += gl[i].advance;
            }
            lines.push_back(std::move(l));
        }
        offset += static_cast<uint32_t>(p.size()) + 1;
    }
    return place(lines, s, rect, false);
}

// Works paragraph by paragraph: find bidi levels, choose faces, shape runs, break lines in reading
// order, then put each line's pieces in display order. Breaking comes before reordering because
// display order depends on what shares a line.
TextLayout layoutRtlText(FontLibrary& fonts, const std::u32string& text, const TextSettings& s,
                         const Rect& rect) {
    const int px = pixelSizeOf(s);
    const float ppu = s.pixelsPerUnit > 1e-6f ? s.pixelsPerUnit : 1.0f;
    std::vector<Line> lines;
    uint32_t offset = 0;
    for (const std::u32string& p : paragraphs(text)) {
        const size_t n = p.size();
        // Handled apart from the rest, as there is nothing to analyse or shape; the empty line
        // still takes up height and can hold the caret.
        if (n == 0) {
            lines.emplace_back();
            lines.back().rtl = s.rtlBase;
            offset += 1;
            continue;
        }
        // Embedding levels of the paragraph.
        std::vector<FriBidiCharType> types(n);
        std::vector<FriBidiBracketType> brackets(n);
        std::vector<FriBidiLevel> levels(n);
        const FriBidiChar* chars = reinterpret_cast<const FriBidiChar*>(p.data());
        fribidi_get_bidi_types(chars, static_cast<FriBidiStrIndex>(n), types.data());
        fribidi_get_bracket_types(chars, static_cast<FriBidiStrIndex>(n), types.data(), brackets.data());
        // The weak types let the first strong letter decide the direction; rtlBase counts only
        // when there is none. The call below writes the resolved direction back into base.
        FriBidiParType base = s.rtlBase ? FRIBIDI_PAR_WRTL : FRIBIDI_PAR_WLTR;
        // Zero means failure; the whole paragraph then gets one level taken from rtlBase.
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(),
                                                static_cast<FriBidiStrIndex>(n), &base, levels.data()) == 0)
            std::fill(levels.begin(), levels.end(), static_cast<FriBidiLevel>(s.rtlBase ? 1 : 0));
        const bool parRtl = FRIBIDI_IS_RTL(base);

        // Faces: neutral characters keep the face of the letter before them so runs stay whole.
        std::vector<int> face(n, -1);
        for (size_t i = 0; i < n; ++i) {
            char32_t c = p[i];
            bool neutral =
                c == U' ' || c == 0x200C || c == 0x200D || (c < 0x80 && std::ispunct(static_cast<int>(c)));
            // A space or punctuation mark is taken over only if the previous face has a glyph for
            // it; joiners are taken over without that check.
            if (neutral && i > 0 && face[i - 1] >= 0 &&
                (c == 0x200C || c == 0x200D || fonts.glyphIndex(face[i - 1], c)))
                face[i] = face[i - 1];
            else if (c == 0x200C || c == 0x200D)
                face[i] = fonts.faceFor(0x0628, s.bold);  // joiners belong with Arabic letters
            else if (!invisible(c))
                face[i] = fonts.faceFor(c, s.bold);
        }
        // Runs of one level and one face, shaped with the whole paragraph as context.
        struct Run {
            size_t begin, end;
            int level, face;
            std::vector<FontLibrary::ShapedGlyph> glyphs;
        };
        std::vector<Run> runs;
        // A run ends where the level or the face changes, since each shape call takes one face and
        // one direction. Odd levels are right to left.
        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            while (j < n && levels[j] == levels[i] && face[j] == face[i]) ++j;
            Run r{i, j, levels[i], face[i], {}};
            // Runs without a face stay empty, so their code points add no width.
            if (r.face >= 0) r.glyphs = fonts.shape(r.face, p, i, j - i, (levels[i] & 1) != 0, px);
            runs.push_back(std::move(r));
            i = j;
        }
        // Advances are gathered by cluster: when several letters share one glyph, its whole
        // advance falls on the cluster's code point and the others stay 0.
        std::vector<float> adv(n, 0.0f);
        for (const Run& r : runs)
            for (const auto& g : r.glyphs)
                if (g.cluster < n) adv[g.cluster] += g.advance;

        for (auto [a, b] : breakLines(p, adv, s.wrap, rect.width * ppu)) {
            struct Piece {
                const Run* run;
                size_t lo, hi;
                int level;
            };
            std::vector<Piece> pieces;
            // Cuts each run to the part on this line: a run of 0..10 on line [4, 8) gives the
            // piece 4..8.
            for (const Run& r : runs)
                if (r.end > a && r.begin < b)
                    pieces.push_back({&r, std::max(r.begin, a), std::min(r.end, b), r.level});
            // Reverse every stretch at or above each level, from the highest down to the lowest odd one.
            int maxLevel = 0, minOdd = 1000;
            for (const Piece& pc : pieces) {
                maxLevel = std::max(maxLevel, pc.level);
                if (pc.level & 1) minOdd = std::min(minOdd, pc.level);
            }
            // Pieces A, B, C at levels 1, 2, 2 become A, C, B at level 2 and B, C, A at level 1,
            // so B still precedes C. Only whole pieces move; glyphs keep the order shape returned.
            // Without an odd level, minOdd stays 1000 and the loop does not run.
            for (int lv = maxLevel; lv >= minOdd && lv > 0; --lv) {
                for (size_t i = 0; i < pieces.size();) {
                    if (pieces[i].level < lv) {
                        ++i;
                        continue;
                    }
                    size_t j = i;
                    while (j < pieces.size() && pieces[j].level >= lv) ++j;
                    std::reverse(pieces.begin() + static_cast<long>(i),
                                 pieces.begin() + static_cast<long>(j));
                    i = j;
                }
            }
            Line l;
            l.rtl = parRtl;
            for (const Piece& pc : pieces)
                for (const auto& g : pc.run->glyphs) {
                    // A run is shaped once but may span several lines, so each line takes only the
                    // glyphs whose cluster falls in its piece.
                    if (g.cluster < pc.lo || g.cluster >= pc.hi) continue;
                    l.glyphs.push_back(
                        {pc.run->face, g.glyph, offset + g.cluster, g.advance, g.xOffset, g.yOffset});
                    l.widthPx += g.advance;
                }
            lines.push_back(std::move(l));
        }
        // The extra one steps over the line break, which is not part of the paragraph.
        offset += static_cast<uint32_t>(n) + 1;
    }
    return place(lines, s, rect, true);
}

}  // namespace eng

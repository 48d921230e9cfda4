// Plain and right-to-left text: glyph order, fallback, wrapping, alignment, best fit, missing fonts.
#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/RtlText.h"
#include "engine/ui/Text.h"

using namespace eng;
using uitest::UiFixture;

class TextTest : public UiFixture {
protected:
    template <class T = Text>
    T* text(const std::string& s, Vec2 size = {800, 200}) {
        RectTransform* rt = element("text", nullptr, size);
        T* t = rt->object().addComponent<T>();
        t->text = s;
        t->fontSize = 32;
        return t;
    }
    const TextLayout& layout(Text* t) {
        draw();
        return t->lastLayout();
    }
};

TEST_F(TextTest, PlainTextKeepsTheGivenOrderAndFallsBackPerGlyph) {
    FontLibrary& f = ui.fonts();
    ASSERT_TRUE(f.available(FontLibrary::LatinRegular));
    ASSERT_TRUE(f.available(FontLibrary::ArabicRegular));
    // Latin, a presentation form and an Arabic-Indic digit, given in display order.
    std::u32string s = U"Ab \uFE91\u0662";
    Text* t = text(u32ToUtf8(s));
    const TextLayout& l = layout(t);
    ASSERT_EQ(l.glyphs.size(), 5u);  // the space is laid out too
    for (size_t i = 0; i < l.glyphs.size(); ++i) EXPECT_EQ(l.glyphs[i].source, i);
    for (size_t i = 1; i < l.glyphs.size(); ++i) EXPECT_GT(l.glyphs[i].penX, l.glyphs[i - 1].penX);
    EXPECT_EQ(l.glyphs[0].face, FontLibrary::LatinRegular);
    EXPECT_EQ(l.glyphs[3].face, FontLibrary::ArabicRegular);
    EXPECT_EQ(l.glyphs[4].face, FontLibrary::ArabicRegular);
    // Quads: one per glyph with a bitmap, from the atlas, as coverage.
    DrawList2D d = draw();
    EXPECT_EQ(d.vertices.size(), 4u * 4u);
    ASSERT_FALSE(d.commands.empty());
    EXPECT_TRUE(d.commands[0].alphaTexture);
    EXPECT_EQ(store.textures.count(d.commands[0].texture), 1u);
    EXPECT_GT(store.updates, 0);
}

TEST_F(TextTest, LineBreaksWrappingAndAlignment) {
    Text* t = text("one two three four five six", {200, 400});
    const TextLayout& l = layout(t);
    EXPECT_GT(l.lineCount, 1);
    EXPECT_LE(l.width, 200.0f + 0.01f);
    Text* hard = text("a\nb\r\nc");
    EXPECT_EQ(layout(hard).lineCount, 3);
    hard->wrap = false;
    Text* right = text("abc", {400, 100});
    right->alignment = TextAnchor::UpperRight;
    const TextLayout& r = layout(right);
    float end = r.glyphs.back().penX;
    EXPECT_GT(end, 100.0f);  // laid out against the right edge (rect spans -200..200)
    right->alignment = TextAnchor::MiddleCenter;
    const TextLayout& c = layout(right);
    EXPECT_NEAR(c.glyphs.front().penX, -c.width * 0.5f, 0.01f);
}

TEST_F(TextTest, BestFitShrinksToFitAndNeverGrowsPastTheMaximum) {
    Text* t = text("a fairly long line of text", {200, 50});
    t->wrap = false;
    t->bestFit = true;
    t->minSize = 8;
    t->maxSize = 40;
    const TextLayout& l = layout(t);
    EXPECT_LT(l.fontSize, 32.0f);
    EXPECT_GE(l.fontSize, 8.0f);
    EXPECT_LE(l.width, 200.01f);
    Text* small = text("hi", {400, 200});
    small->bestFit = true;
    small->minSize = 8;
    small->maxSize = 40;
    EXPECT_EQ(layout(small).fontSize, 40.0f);
}

TEST_F(TextTest, RtlTextReadsRightToLeftAndJoins) {
    // "سلام" with nothing else: logical first letter ends up rightmost.
    RtlText* t = text<RtlText>(u32ToUtf8(U"\u0633\u0644\u0627\u0645"));
    const TextLayout& l = layout(t);
    ASSERT_GE(l.glyphs.size(), 3u);  // lam-alef may form one ligature
    for (size_t i = 1; i < l.glyphs.size(); ++i) {
        EXPECT_GT(l.glyphs[i].penX, l.glyphs[i - 1].penX);
        EXPECT_LT(l.glyphs[i].source, l.glyphs[i - 1].source);
    }
    EXPECT_EQ(l.glyphs.back().source, 0u);
    // Joined: the seen in initial form differs from the isolated letter's glyph.
    FontLibrary& f = ui.fonts();
    EXPECT_NE(l.glyphs.back().glyph, f.glyphIndex(FontLibrary::ArabicRegular, 0x0633));
    EXPECT_EQ(l.glyphs.back().glyph, f.glyphIndex(FontLibrary::ArabicRegular, 0xFEB3));
    // Aligned right by default.
    EXPECT_GT(l.glyphs.back().penX, 300.0f);
}

TEST_F(TextTest, RtlTextKeepsLatinAndNumbersLeftToRightInside) {
    // Persian word, space, "GT 20", space, Persian word.
    RtlText* t = text<RtlText>(u32ToUtf8(U"\u0628\u0627 GT 20 \u062F\u0631"));
    const TextLayout& l = layout(t);
    std::vector<uint32_t> order;
    for (const LaidGlyph& g : l.glyphs) order.push_back(g.source);
    // Visual left to right: the last word, then GT 20 in its own order, then the first word.
    auto pos = [&](uint32_t src) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == src) return static_cast<int>(i);
        return -1;
    };
    EXPECT_LT(pos(9), pos(3));  // د (logical 9) left of G (3)
    EXPECT_LT(pos(3), pos(4));  // G before T
    EXPECT_LT(pos(6), pos(7));  // 2 before 0
    EXPECT_LT(pos(7), pos(0));  // the number left of the first word
    EXPECT_LT(pos(1), pos(0));  // alef left of beh
}

TEST_F(TextTest, RtlWrapsIntoLinesInLogicalOrder) {
    // Three words; only two fit a line. The first line holds the first words, top line rightmost.
    std::string word = u32ToUtf8(U"\u0645\u0633\u0627\u0641\u0631");
    RtlText* t = text<RtlText>(word + " " + word + " " + word, {10, 400});
    t->text = word;
    float one = t->preferredSize(ui.fonts()).x;
    t->text = word + " " + word + " " + word;
    t->object().getComponent<RectTransform>()->sizeDelta.x = one * 1.5f;
    t->wrap = true;
    const TextLayout& l = layout(t);
    EXPECT_EQ(l.lineCount, 3);
    // The glyphs of the first word sit on the top line.
    float top = -1e9f;
    for (const LaidGlyph& g : l.glyphs) top = std::max(top, g.baseline);
    for (const LaidGlyph& g : l.glyphs)
        if (g.source < 5) {
            EXPECT_EQ(g.baseline, top);
        }
}

TEST(FontLibraryMissing, MissingFontLogsOnceAndDrawsNothing) {
    LogCapture cap;
    FontLibrary f;
    for (int i = 0; i < FontLibrary::FaceCount; ++i)
        f.setFontPath(static_cast<FontLibrary::Face>(i), "/nonexistent/font.ttf");
    TextSettings s;
    TextLayout l = layoutPlainText(f, U"hello", s, Rect{0, 0, 500, 100});
    TextLayout r = layoutRtlText(f, U"\u0633\u0644\u0627\u0645", s, Rect{0, 0, 500, 100});
    layoutPlainText(f, U"again", s, Rect{0, 0, 500, 100});
    EXPECT_TRUE(l.glyphs.empty());
    EXPECT_TRUE(r.glyphs.empty());
    EXPECT_EQ(cap.count("FontLibrary: Cannot load font /nonexistent/font.ttf; its text will not be drawn"),
              2);  // the two regular faces, once each
}

TEST(FontLibraryMissing, ArabicFallsBackToTheOtherFontWhenItsOwnIsMissing) {
    LogCapture cap;
    FontLibrary f;
    f.setFontPath(FontLibrary::ArabicRegular, "/nonexistent/arabic.ttf");
    f.setFontPath(FontLibrary::ArabicBold, "/nonexistent/arabic-bold.ttf");
    // DejaVu Sans has the common Arabic presentation forms.
    EXPECT_EQ(f.faceFor(0xFE91, false), FontLibrary::LatinRegular);
    EXPECT_EQ(f.faceFor('A', true), FontLibrary::LatinBold);
    EXPECT_EQ(cap.count("FontLibrary: Cannot load font /nonexistent/arabic.ttf; its text will not be drawn"),
              1);
}

TEST(Utf8, DecodesAndRejectsBrokenBytes) {
    EXPECT_EQ(utf8ToU32("a\xD8\xA8"), U"a\u0628");
    EXPECT_EQ(utf8ToU32("\xFF"), U"\uFFFD");
    EXPECT_EQ(utf8ToU32("\xE2\x82"), U"\uFFFD\uFFFD");
    EXPECT_EQ(u32ToUtf8(U"\u0628\U0001F600"), "\xD8\xA8\xF0\x9F\x98\x80");
}

// Persian shaping for plain text elements: letter forms, mirroring, digits, line breaks.
#include <gtest/gtest.h>

#include "game/common/Fa.h"

namespace {

using taxi::Fa;

std::string u8(std::u32string s) { return Fa::toUtf8(s); }

TEST(Fa, ShapesAndMirrorsLines) {
    struct Case {
        const char* name;
        std::string in;
        std::u32string out;
    } cases[] = {
        {"empty", "", U""},
        {"latin only", "Hello World", U"Hello World"},
        {"digits", "123", U"\u0661\u0662\u0663"},
        {"lone letter stays the base letter", "ب", U"\u0628"},
        {"lone arabic yeh takes its isolated form", "ي", U"\uFEF1"},
        {"two joined letters", "با", U"\uFE8E\uFE91"},
        {"right-joiner does not join forward", "دب", U"\u0628\uFEA9"},
        {"medial", "ببب", U"\uFE90\uFE92\uFE91"},
        {"right-joiner inside a word", "بار", U"\u0631\uFE8E\uFE91"},
        {"zwnj breaks the join and stays between", "ب\u200Cب", U"\u0628\u200C\u0628"},
        {"number inside a mirrored line", "بپ 20 تث", U"\uFE9A\uFE97 \u0662\u0660 \uFB57\uFE91"},
        {"latin run keeps its order", "ب abc ب", U"\u0628 abc \u0628"},
        {"isolated form is shaped again like its letter", "ب\uFE8Fب", U"\uFE90\uFE92\uFE91"},
        {"forms-a isolated passes through but joins", "ب\uFB56", U"\uFB56\uFE91"},
        {"arabic yeh medial", "بيب", U"\uFE90\uFEF4\uFE91"},
        {"persian punctuation is mirrored but not shaped", "ب؟", U"\u061F\u0628"},
        {"persian digits keep their reading order", "۱۲", U"\u06F1\u06F2"},
        {"arabic-indic digits keep their reading order", "\u0661\u0662\u0663", U"\u0661\u0662\u0663"},
        {"persian number inside a mirrored line", "بپ ۲۰ تث", U"\uFE9A\uFE97 \u06F2\u06F0 \uFB57\uFE91"},
        {"digits of both kinds make one number", "ب 1۲3", U"\u0661\u06F2\u0663 \u0628"},
        // The space between a word and a number stays between them, on either side.
        {"number after a word", "بپ 20", U"\u0662\u0660 \uFB57\uFE91"},
        {"number before a word", "20 بپ", U"\uFB57\uFE91 \u0662\u0660"},
        {"latin words after a word keep the space", "ب +60 XP", U"+\u0666\u0660 XP \u0628"},
        {"broken utf-8",
         "a\xFF"
         "b",
         U"a\uFFFDb"},
        {"a run at the start keeps its order as a block", "🚕 ب", U"\u0628 🚕"},
        // Separators at a run's ends read with the Persian around them.
        {"colon after a word, then a number", "ب: 12", U"\u0661\u0662 :\u0628"},
        {"bar between two rewards", "+80 سکه | +60 XP",
         U"+\u0666\u0660 XP | \uFEEA\uFB91\uFEB3 +\u0668\u0660"},
        {"minus sign stays on its number", "ب -5", U"-\u0665 \u0628"},
        {"percent stays after its number", "ب 45%", U"\u0664\u0665% \u0628"},
        {"brackets stay with their run", "ب (5)", U"(\u0665) \u0628"},
        {"a line without Persian keeps its punctuation and spaces", " Hello! ", U" Hello! "},
    };
    for (auto& c : cases) EXPECT_EQ(Fa::faConvert(c.in), u8(c.out)) << c.name;
}

TEST(Fa, LinesKeepTheirOrderAndEndWithNewlines) {
    struct Case {
        const char* name;
        std::string in;
        std::u32string out;
    } cases[] = {
        {"two lines", "ب\nبا", U"\u0628\n\uFE8E\uFE91"},
        {"crlf and a trailing cr", "ب\r\nا\r", U"\u0628\n\u0627"},
        {"trailing newline dropped", "ab\n", U"ab"},
        {"empty line kept in the middle", "a\n\nb", U"a\n\nb"},
        {"only a newline", "\n", U""},
        {"two carriage returns", "\r\r", U"\n"},
        {"digits on every line", "1\n2", U"\u0661\n\u0662"},
        {"a letter does not join across lines", "ب\nب", U"\u0628\n\u0628"},
    };
    for (auto& c : cases) EXPECT_EQ(Fa::faConvert(c.in), u8(c.out)) << c.name;
    // A single line is shaped without touching digits.
    EXPECT_EQ(Fa::faConvertLine("ب 12"), u8(U"12 \u0628"));
}

TEST(Fa, CharacterRules) {
    EXPECT_FALSE(Fa::isFarsi(0x05FF));
    EXPECT_TRUE(Fa::isFarsi(0x0600));
    EXPECT_TRUE(Fa::isFarsi(0x06FF));
    EXPECT_FALSE(Fa::isFarsi(0x0700));
    EXPECT_FALSE(Fa::isFarsi(0xFB56));
    EXPECT_TRUE(Fa::isFarsi(0xFE70));
    EXPECT_TRUE(Fa::isFarsi(0xFEFF));
    EXPECT_FALSE(Fa::isFarsi(0xFF00));
    EXPECT_FALSE(Fa::isFarsi(0x200C));
    // ب between every kind of neighbour.
    EXPECT_EQ(Fa::convertChar(0, 0x0628, 0), 0x0628);
    EXPECT_EQ(Fa::convertChar(0x0628, 0x0628, 0), 0xFE90);
    EXPECT_EQ(Fa::convertChar(0, 0x0628, 0x0628), 0xFE91);
    EXPECT_EQ(Fa::convertChar(0x0628, 0x0628, 0x0628), 0xFE92);
    // A right-joining neighbour before does not join forward; after, it joins backward.
    EXPECT_EQ(Fa::convertChar(0x0627, 0x0628, 0x0627), 0xFE91);
    // ا: isolated and initial look alike; final and medial too.
    EXPECT_EQ(Fa::convertChar(0, 0x0627, 0x0628), 0xFE8D);
    EXPECT_EQ(Fa::convertChar(0x0628, 0x0627, 0x0628), 0xFE8E);
    EXPECT_EQ(Fa::convertChar(0, 0xFE8D, 0), 0xFE8D);
    // ة takes its isolated and final forms only.
    EXPECT_EQ(Fa::convertChar(0x0628, 0x0629, 0x0628), 0xFE94);
    EXPECT_EQ(Fa::convertChar(0, 0x0629, 0), 0xFE93);
    // ه ی ک گ are dual-joining.
    EXPECT_EQ(Fa::convertChar(0x0628, 0x0647, 0x0628), 0xFEEC);
    EXPECT_EQ(Fa::convertChar(0x0628, 0x06CC, 0), 0xFBFD);
    EXPECT_EQ(Fa::convertChar(0, 0x06A9, 0x0627), 0xFB90);
    EXPECT_EQ(Fa::convertChar(0x06AF, 0x06AF, 0x06AF), 0xFB95);
    // No lam-alef ligature: each keeps its own form.
    EXPECT_EQ(Fa::faConvert("لا"), u8(U"\uFE8E\uFEDF"));
    // Not a key: unchanged.
    EXPECT_EQ(Fa::convertChar(0x0628, U'x', 0x0628), U'x');
}

TEST(Fa, RankTitleShapesLetterByLetter) {
    // ش ا گ ر د | ش و ف ر: initial, final-after-join, initial after a right-joiner, medial-looking
    // final, and a د with no joining neighbour that stays the base letter.
    std::u32string out = Fa::toUtf32(Fa::faConvert("شاگرد شوفر"));
    EXPECT_EQ(out, U"\uFEAE\uFED3\uFEEE\uFEB7 \u062F\uFEAE\uFB94\uFE8E\uFEB7");
}

}  // namespace

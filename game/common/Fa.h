// Shaping of Persian text for plain left-to-right text elements: every Persian letter takes the
// presentation form its neighbours ask for (isolated, final, initial, medial), each line is
// mirrored so it reads right to left when drawn left to right, runs of other characters (Latin,
// digits, spaces) keep their own order, and ASCII digits become Arabic-Indic digits.
//   label->text = Fa::faConvert("سکه: 120");
// Texts are UTF-8; bytes that are not UTF-8 come out as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace taxi {

class Fa {
public:
    // A whole text of one or more lines (ends: "\n", "\r", "\r\n"); lines come back joined with
    // "\n", a break at the very end dropped.
    static std::string faConvert(std::string_view input);
    // One line, without line breaks (digits are left alone).
    static std::string faConvertLine(std::string_view input);
    static std::u32string faConvertLine(const std::u32string& line);
    // The form of curr between prev and next (NUL for none).
    static char32_t convertChar(char32_t prev, char32_t curr, char32_t next);
    // U+0600..U+06FF and U+FE70..U+FEFF.
    static bool isFarsi(char32_t ch);

    static std::u32string toUtf32(std::string_view s);
    static std::string toUtf8(std::u32string_view s);
};

}  // namespace taxi

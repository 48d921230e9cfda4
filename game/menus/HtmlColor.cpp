// HTML colour strings.
#include "game/menus/HtmlColor.h"

#include <array>
#include <cctype>
#include <string>

namespace taxi {

namespace {

// Turns the text of a colour into four floats from 0 to 1. A leading '#' leads to the hex branch,
// where hexDigit first vets the digits and then supplies their values; other text is lowercased
// and looked up in the name table. The result is written only once the whole text is accepted, so
// a caller's default survives a refusal.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Named {
    const char* name;
    unsigned rgb;
};
constexpr std::array<Named, 22> kNames{
    {{"red", 0xFF0000},       {"cyan", 0x00FFFF},   {"blue", 0x0000FF},   {"darkblue", 0x0000A0},
     {"lightblue", 0xADD8E6}, {"purple", 0x800080}, {"yellow", 0xFFFF00}, {"lime", 0x00FF00},
     {"fuchsia", 0xFF00FF},   {"white", 0xFFFFFF},  {"silver", 0xC0C0C0}, {"grey", 0x808080},
     {"gray", 0x808080},      {"black", 0x000000},  {"orange", 0xFFA500}, {"brown", 0xA52A2A},
     {"maroon", 0x800000},    {"green", 0x008000},  {"olive", 0x808000},  {"navy", 0x000080},
     {"teal", 0x008080},      {"magenta", 0xFF00FF}}};

}  // namespace

bool parseHtmlColor(std::string_view text, eng::Color& out) {
    if (text.empty()) return false;
    if (text[0] != '#') {
        std::string lower;
        // std::tolower is undefined for a negative char, which non-ASCII text can hold, hence the
        // cast.
        for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        for (const Named& n : kNames)
            if (lower == n.name) {
                out = {((n.rgb >> 16) & 0xFF) / 255.0f, ((n.rgb >> 8) & 0xFF) / 255.0f,
                       (n.rgb & 0xFF) / 255.0f, 1};
                return true;
            }
        return false;
    }
    std::string_view hex = text.substr(1);
    // With the digits vetted here, hexDigit's -1 cannot reach the sums below.
    for (char c : hex)
        if (hexDigit(c) < 0) return false;
    float ch[4] = {0, 0, 0, 1};
    if (hex.size() == 3 || hex.size() == 4) {
        // Times 17 doubles the digit: 8 becomes 136, the same as "88".
        for (size_t i = 0; i < hex.size(); ++i) ch[i] = hexDigit(hex[i]) * 17 / 255.0f;
    } else if (hex.size() == 6 || hex.size() == 8) {
        for (size_t i = 0; i < hex.size() / 2; ++i)
            ch[i] = (hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1])) / 255.0f;
    } else {
        return false;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

}  // namespace taxi

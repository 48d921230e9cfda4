// Persian shaping tables and the line mirroring.
#include "game/common/Fa.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace taxi {
namespace {

using Forms = std::array<char32_t, 4>;  // isolated, final, initial, medial
using Joins = std::array<bool, 2>;      // joins forward (onto the next), joins backward

struct Tables {
    std::unordered_map<char32_t, Forms> charStorage;
    std::unordered_map<char32_t, Joins> boolStorage;
};

const Tables& tables() {
    static const Tables t = [] {
        Tables t;
        struct Letter {
            char32_t base;
            char32_t isolated, final, initial, medial;  // presentation forms
            bool dual;                                  // false: joins only backward
        };
        // The 33 Persian letters; right-joining ones have no initial or medial form of their own.
        const Letter letters[] = {
            {0x0627, 0xFE8D, 0xFE8E, 0, 0, false},           // ا
            {0x0628, 0xFE8F, 0xFE90, 0xFE91, 0xFE92, true},  // ب
            {0x067E, 0xFB56, 0xFB57, 0xFB58, 0xFB59, true},  // پ
            {0x062A, 0xFE95, 0xFE96, 0xFE97, 0xFE98, true},  // ت
            {0x062B, 0xFE99, 0xFE9A, 0xFE9B, 0xFE9C, true},  // ث
            {0x062C, 0xFE9D, 0xFE9E, 0xFE9F, 0xFEA0, true},  // ج
            {0x0686, 0xFB7A, 0xFB7B, 0xFB7C, 0xFB7D, true},  // چ
            {0x062D, 0xFEA1, 0xFEA2, 0xFEA3, 0xFEA4, true},  // ح
            {0x062E, 0xFEA5, 0xFEA6, 0xFEA7, 0xFEA8, true},  // خ
            {0x062F, 0xFEA9, 0xFEAA, 0, 0, false},           // د
            {0x0630, 0xFEAB, 0xFEAC, 0, 0, false},           // ذ
            {0x0631, 0xFEAD, 0xFEAE, 0, 0, false},           // ر
            {0x0632, 0xFEAF, 0xFEB0, 0, 0, false},           // ز
            {0x0698, 0xFB8A, 0xFB8B, 0, 0, false},           // ژ
            {0x0633, 0xFEB1, 0xFEB2, 0xFEB3, 0xFEB4, true},  // س
            {0x0634, 0xFEB5, 0xFEB6, 0xFEB7, 0xFEB8, true},  // ش
            {0x0635, 0xFEB9, 0xFEBA, 0xFEBB, 0xFEBC, true},  // ص
            {0x0636, 0xFEBD, 0xFEBE, 0xFEBF, 0xFEC0, true},  // ض
            {0x0637, 0xFEC1, 0xFEC2, 0xFEC3, 0xFEC4, true},  // ط
            {0x0638, 0xFEC5, 0xFEC6, 0xFEC7, 0xFEC8, true},  // ظ
            {0x0639, 0xFEC9, 0xFECA, 0xFECB, 0xFECC, true},  // ع
            {0x063A, 0xFECD, 0xFECE, 0xFECF, 0xFED0, true},  // غ
            {0x0641, 0xFED1, 0xFED2, 0xFED3, 0xFED4, true},  // ف
            {0x0642, 0xFED5, 0xFED6, 0xFED7, 0xFED8, true},  // ق
            {0x06A9, 0xFB8E, 0xFB8F, 0xFB90, 0xFB91, true},  // ک
            {0x06AF, 0xFB92, 0xFB93, 0xFB94, 0xFB95, true},  // گ
            {0x0644, 0xFEDD, 0xFEDE, 0xFEDF, 0xFEE0, true},  // ل
            {0x0645, 0xFEE1, 0xFEE2, 0xFEE3, 0xFEE4, true},  // م
            {0x0646, 0xFEE5, 0xFEE6, 0xFEE7, 0xFEE8, true},  // ن
            {0x0648, 0xFEED, 0xFEEE, 0, 0, false},           // و
            {0x0647, 0xFEE9, 0xFEEA, 0xFEEB, 0xFEEC, true},  // ه
            {0x06CC, 0xFBFC, 0xFBFD, 0xFBFE, 0xFBFF, true},  // ی
            {0x0622, 0xFE81, 0xFE82, 0, 0, false},           // آ
        };
        for (const Letter& l : letters) {
            const char32_t initial = l.dual ? l.initial : l.isolated;
            const char32_t medial = l.dual ? l.medial : l.final;
            const Joins joins{l.dual, true};
            t.charStorage[l.base] = {l.base, l.final, initial, medial};
            t.charStorage[l.isolated] = {l.isolated, l.final, initial, medial};
            t.boolStorage[l.base] = joins;
            t.boolStorage[l.isolated] = joins;
        }
        // Arabic letters met in Persian text; letter and isolated form share one form array.
        struct Arabic {
            char32_t base;
            Forms forms;
            bool dual;
        };
        const Arabic arabic[] = {
            {0x064A, {0xFEF1, 0xFEF2, 0xFEF3, 0xFEF4}, true},   // ي
            {0x0629, {0xFE93, 0xFE94, 0xFE93, 0xFE94}, false},  // ة
            {0x0649, {0xFEEF, 0xFEF0, 0xFEEF, 0xFEF0}, false},  // ى
            {0x0624, {0xFE85, 0xFE86, 0xFE85, 0xFE86}, false},  // ؤ
            {0x0623, {0xFE83, 0xFE84, 0xFE83, 0xFE84}, false},  // أ
            {0x0625, {0xFE87, 0xFE88, 0xFE87, 0xFE88}, false},  // إ
            {0x0643, {0xFED9, 0xFEDA, 0xFEDB, 0xFEDC}, true},   // ك
            {0x0626, {0xFE89, 0xFE8A, 0xFE8B, 0xFE8C}, true},   // ئ
        };
        for (const Arabic& a : arabic) {
            t.charStorage[a.base] = a.forms;
            t.charStorage[a.forms[0]] = a.forms;
            t.boolStorage[a.base] = {a.dual, true};
            t.boolStorage[a.forms[0]] = {a.dual, true};
        }
        return t;
    }();
    return t;
}

}  // namespace

bool Fa::isFarsi(char32_t ch) { return (ch >= 0x0600 && ch < 0x0700) || (ch >= 0xFE70 && ch < 0xFF00); }

char32_t Fa::convertChar(char32_t prev, char32_t curr, char32_t next) {
    const Tables& t = tables();
    auto bp = t.boolStorage.find(prev);
    auto bn = t.boolStorage.find(next);
    const int p = bp != t.boolStorage.end() && bp->second[0] ? 1 : 0;
    const int n = bn != t.boolStorage.end() && bn->second[1] ? 1 : 0;
    auto f = t.charStorage.find(curr);
    return f == t.charStorage.end() ? curr : f->second[static_cast<size_t>(p + 2 * n)];
}

namespace {

bool isDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

// Spaces and the punctuation that only separates: between Persian words they read right to left with
// them. A plus or minus sign before a digit belongs to its number.
bool isNeutral(const std::u32string& run, size_t i) {
    const char32_t c = run[i];
    if (c == U'+' || c == U'-') return i + 1 >= run.size() || !isDigit(run[i + 1]);
    return c == U' ' || c == U'\t' || c == U':' || c == U'|' || c == U',' || c == U';' || c == U'!' ||
           c == U'?' || c == U'.' || c == U'/' || c == U'*';
}

// Appends a run of non-Persian characters to the line being built backwards. The run keeps its own
// reading order, but in a line with Persian in it the spaces and separators at its ends belong to
// the right-to-left text around it: kept in the run, the space between a word and a number would land
// on the far side of the number (the two would touch), and the colon after "رتبه شما" or the bar
// between two rewards would end up at the wrong end of the line.
void flushRun(std::u32string& run, std::u32string& output, bool rightToLeft) {
    size_t lead = 0, trail = run.size();
    if (rightToLeft) {
        while (lead < trail && isNeutral(run, lead)) ++lead;
        while (trail > lead && isNeutral(run, trail - 1)) --trail;
    }
    output.append(run, 0, lead);
    output.append(run.rbegin() + static_cast<std::ptrdiff_t>(run.size() - trail),
                  run.rbegin() + static_cast<std::ptrdiff_t>(run.size() - lead));
    output.append(run, trail, std::u32string::npos);
    run.clear();
}

}  // namespace

std::u32string Fa::faConvertLine(const std::u32string& line) {
    std::u32string pending;
    std::u32string output;
    output.reserve(line.size());
    // Arabic-Indic and Persian digits read left to right inside the line, as ASCII ones do.
    auto other = [](char32_t c) { return !isFarsi(c) || isDigit(c); };
    const bool rightToLeft = !std::all_of(line.begin(), line.end(), other);
    for (size_t i = 0; i < line.size(); ++i) {
        const char32_t c = line[i];
        if (other(c)) {
            pending += c;
            continue;
        }
        const char32_t prev = i > 0 ? line[i - 1] : U'\0';
        const char32_t next = i + 1 < line.size() ? line[i + 1] : U'\0';
        const char32_t shaped = convertChar(prev, c, next);
        flushRun(pending, output, rightToLeft);
        output += shaped;
    }
    flushRun(pending, output, rightToLeft);
    std::reverse(output.begin(), output.end());
    return output;
}

std::string Fa::faConvertLine(std::string_view input) { return toUtf8(faConvertLine(toUtf32(input))); }

std::string Fa::faConvert(std::string_view input) {
    const std::u32string text = toUtf32(input);
    std::u32string result;
    result.reserve(text.size());
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != U'\n' && text[end] != U'\r') ++end;
        if (!first) result += U'\n';
        first = false;
        result += faConvertLine(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size()) {
            if (text[pos] == U'\r' && pos + 1 < text.size() && text[pos + 1] == U'\n') ++pos;
            ++pos;
        }
    }
    for (char32_t& c : result)
        if (c >= U'0' && c <= U'9') c = 0x0660 + (c - U'0');
    return toUtf8(result);
}

std::u32string Fa::toUtf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out += cp;
            i += len;
        } else {
            out += char32_t(0xFFFD);
            ++i;
        }
    }
    return out;
}

std::string Fa::toUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (char32_t c : s) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace taxi

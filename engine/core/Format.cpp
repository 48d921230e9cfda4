// Number formatting ("N0", "F1", "D2", shortest floats) and {0}-style composite formatting.
#include "engine/core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace eng {
namespace {

// Turns numbers into display text and fills {index,width:format} placeholders. formatList scans
// the format string, picks an argument and calls FormatArg::toString, which splits the specifier
// with parseSpec and chooses a helper by kind and letter. Fixed and grouped floats go through
// fixedMagnitude, which rounds on decimal text; decimal integers use intDigits, and floats without
// a usable specifier use shortestText. These helpers work on magnitudes and the minus sign is put
// back last, so padding and grouping see digits alone. This cap keeps the digit index in
// fixedMagnitude inside the printed fraction and bounds padding.
constexpr int kMaxDecimals = 99;

// Magnitude of v with `decimals` fraction digits, rounded half away from zero from its exact
// binary value: exactPrecision digits are enough to hold that value whole (150 for a float,
// 1100 for a double), so the digit after the cut decides alone.
std::string fixedMagnitude(double v, int decimals, int exactPrecision, bool& isZero) {
    // The largest double has 309 integer digits, so with the point and 1100 decimals it needs 1410
    // characters and fits. The buffer is per thread, so concurrent calls do not overwrite each
    // other.
    static thread_local char buf[1500];
    double a = std::fabs(v);
    auto res = std::to_chars(buf, buf + sizeof(buf), a, std::chars_format::fixed, exactPrecision);
    std::string s(buf, res.ptr);
    size_t dot = s.find('.');
    std::string intPart = dot == std::string::npos ? s : s.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    if (static_cast<int>(frac.size()) < decimals + 1) frac.append(decimals + 1 - frac.size(), '0');
    // For 2.25 with one decimal the fraction starts "25", the digit at index 1 is '5', and "22"
    // becomes "23", giving "2.3".
    bool up = frac[decimals] >= '5';
    std::string digits = intPart + frac.substr(0, decimals);
    if (up) {
        // The carry runs across the joined integer and fraction digits. 9.96 with one decimal
        // starts as "99"; both turn to '0' and a '1' goes in front, making "100". The integer
        // length must therefore be taken from the new size, which yields "10.0".
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0)
            digits[i]++;
        else
            digits.insert(digits.begin(), '1');
    }
    // Tested after rounding, so -0.04 with one decimal counts as zero and the callers drop its
    // minus sign.
    isZero = digits.find_first_not_of('0') == std::string::npos;
    size_t intLen = digits.size() - decimals;
    std::string out = digits.substr(0, intLen);
    if (decimals > 0) {
        out += '.';
        out += digits.substr(intLen);
    }
    return out;
}

// Puts a comma before a digit when the number of digits left is a multiple of three: "12345" gets
// one at index 2, with three left, and becomes "12,345". Expects bare digits, without sign or
// point.
std::string group(const std::string& intDigits) {
    std::string out;
    int n = static_cast<int>(intDigits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += intDigits[i];
    }
    return out;
}

std::string nonFinite(double v) {
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Infinity" : "Infinity";
}

std::string fixedOrGrouped(double v, int decimals, int exactPrecision, bool grouped) {
    if (!std::isfinite(v)) return nonFinite(v);
    // Must precede fixedMagnitude, which indexes by this count; a negative count becomes 0.
    decimals = decimals < 0 ? 0 : (decimals > kMaxDecimals ? kMaxDecimals : decimals);
    bool zero = false;
    std::string m = fixedMagnitude(v, decimals, exactPrecision, zero);
    if (grouped) {
        // Only the part before the point is grouped: 1234.5678 with four decimals gives
        // "1,234.5678".
        size_t dot = m.find('.');
        std::string intPart = dot == std::string::npos ? m : m.substr(0, dot);
        m = group(intPart) + (dot == std::string::npos ? std::string() : m.substr(dot));
    }
    return (std::signbit(v) && !zero) ? "-" + m : m;
}

// Negates in unsigned arithmetic because the most negative int64_t has no positive counterpart;
// negating it as signed would overflow.
uint64_t magnitude(int64_t v) {
    return v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// minDigits counts digits without the sign, so -5 with two digits is "-05". A count of -1, meaning
// none was given, adds no padding.
std::string intDigits(int64_t v, int minDigits, bool grouped) {
    std::string d = std::to_string(magnitude(v));
    if (minDigits > kMaxDecimals) minDigits = kMaxDecimals;
    if (static_cast<int>(d.size()) < minDigits) d.insert(0, minDigits - d.size(), '0');
    if (grouped) d = group(d);
    return v < 0 ? "-" + d : d;
}

// Digits and decimal exponent of the shortest round-trip form: value = 0.d1d2d3... × 10^exp10
// written as d1.d2d3... × 10^(exp10).
template <class T>
std::string shortestText(T v) {
    if (!std::isfinite(v)) return nonFinite(static_cast<double>(v));
    // Negative zero compares equal to 0 and so loses its sign here.
    if (v == 0) return "0";
    char buf[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same T. T
    // matters: 0.1f as a float gives "0.1", but widened to double it would need many more digits.
    auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific);
    std::string s(buf, res.ptr);  // "-1.2345e+05"
    bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    size_t e = s.find('e');
    int exp10 = std::atoi(s.c_str() + e + 1);
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') digits += s[i];
    std::string out;
    // Exponents from -4 to 14 are written out in full, others in scientific form: 1e15 gives
    // "1E+15" and 0.000012 gives "1.2E-05", the exponent having at least two digits.
    if (exp10 >= 15 || exp10 < -4) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        std::string ex = std::to_string(exp10 < 0 ? -exp10 : exp10);
        if (ex.size() < 2) ex.insert(ex.begin(), '0');
        out += exp10 < 0 ? "E-" : "E+";
        out += ex;
    } else if (exp10 < 0) {
        // 0.00012 has digits "12" and exponent -4, so three zeros follow the point.
        out = "0." + std::string(static_cast<size_t>(-exp10 - 1), '0') + digits;
    } else {
        int intLen = exp10 + 1;
        // 123450 has digits "12345" and exponent 5, so one zero fills the six integer places. With
        // more digits than places, the point goes between them instead.
        if (static_cast<int>(digits.size()) <= intLen) {
            out = digits + std::string(intLen - digits.size(), '0');
        } else {
            out = digits.substr(0, intLen) + "." + digits.substr(intLen);
        }
    }
    return neg ? "-" + out : out;
}

// Parses "F2" into letter 'F' and 2; an empty count gives -1.
bool parseSpec(std::string_view specifier, char& letter, int& count) {
    if (specifier.empty()) return false;
    letter = static_cast<char>(specifier[0] >= 'a' && specifier[0] <= 'z' ? specifier[0] - 32 : specifier[0]);
    count = -1;
    if (specifier.size() > 1) {
        int n = 0;
        for (size_t i = 1; i < specifier.size(); ++i) {
            if (specifier[i] < '0' || specifier[i] > '9') return false;
            n = n * 10 + (specifier[i] - '0');
            // Saturating inside the loop keeps a long run of digits from overflowing n.
            if (n > kMaxDecimals) n = kMaxDecimals;
        }
        count = n;
    }
    return true;
}

}  // namespace

std::string formatN0(int64_t v) { return intDigits(v, 0, true); }
// Widening a float to double is exact, so 150 decimals still hold its whole value.
std::string formatN0(float v) { return fixedOrGrouped(v, 0, 150, true); }
std::string formatGrouped(double v, int decimals) { return fixedOrGrouped(v, decimals, 1100, true); }
std::string formatFixed(double v, int decimals) { return fixedOrGrouped(v, decimals, 1100, false); }
std::string formatShortest(float v) { return shortestText(v); }
std::string formatShortest(double v) { return shortestText(v); }

// Strings and bools ignore the specifier. For numbers, a malformed specifier or an unhandled
// letter falls through to the plain form rather than failing.
std::string FormatArg::toString(std::string_view specifier) const {
    char letter = 0;
    int count = -1;
    bool hasSpec = parseSpec(specifier, letter, count);
    switch (kind_) {
        case Kind::String:
            return s_;
        case Kind::Bool:
            return i_ ? "True" : "False";
        case Kind::Int:
            if (hasSpec) {
                switch (letter) {
                    case 'D':
                        return intDigits(i_, count, false);
                    case 'N': {
                        std::string s = intDigits(i_, 0, true);
                        // N and F default to two decimals. An integer has no fraction, so zeros
                        // are appended as text: 1234 with "N" gives "1,234.00".
                        int dec = count < 0 ? 2 : count;
                        if (dec > 0) {
                            s += '.';
                            s.append(static_cast<size_t>(dec), '0');
                        }
                        return s;
                    }
                    case 'F': {
                        std::string s = intDigits(i_, 0, false);
                        int dec = count < 0 ? 2 : count;
                        if (dec > 0) {
                            s += '.';
                            s.append(static_cast<size_t>(dec), '0');
                        }
                        return s;
                    }
                    case 'X': {
                        char buf[32];
                        // Negative values show their 64-bit two's complement pattern, so -1 prints
                        // as sixteen f digits even when it came from an int.
                        auto r = std::to_chars(buf, buf + sizeof(buf), static_cast<uint64_t>(i_), 16);
                        std::string s(buf, r.ptr);
                        // parseSpec has already uppercased letter, so the case of the hex digits
                        // is read from the specifier itself.
                        if (specifier[0] == 'X')
                            for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
                        if (count > 0 && static_cast<int>(s.size()) < count)
                            s.insert(0, count - s.size(), '0');
                        return s;
                    }
                    default:
                        break;
                }
            }
            return std::to_string(i_);
        case Kind::Float:
        case Kind::Double: {
            int exact = kind_ == Kind::Float ? 150 : 1100;
            if (hasSpec) {
                int dec = count < 0 ? 2 : count;
                switch (letter) {
                    case 'F':
                        return fixedOrGrouped(d_, dec, exact, false);
                    case 'N':
                        return fixedOrGrouped(d_, dec, exact, true);
                    case 'D': {
                        // Not an integer type; show it rounded, padded like an integer.
                        if (!std::isfinite(d_)) return nonFinite(d_);
                        bool zero = false;
                        // Padding is added before the sign, as for integers: -3.6 with "D2" rounds
                        // to "4", is padded to "04" and returned as "-04".
                        std::string m = fixedMagnitude(d_, 0, exact, zero);
                        if (count > 0 && static_cast<int>(m.size()) < count)
                            m.insert(0, count - m.size(), '0');
                        return (std::signbit(d_) && !zero) ? "-" + m : m;
                    }
                    default:
                        break;
                }
            }
            // A float was widened when stored; casting back restores it and selects the shorter
            // float digits.
            return kind_ == Kind::Float ? shortestText(static_cast<float>(d_)) : shortestText(d_);
        }
    }
    return {};
}

// Copies literal text and replaces placeholders in one pass. Inserted text is not scanned again,
// so braces inside an argument come out unchanged.
std::string formatList(std::string_view fmt, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(fmt.size() + 16);
    size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c == '}') {
            out += '}';
            // A lone '}' is copied just like a doubled one.
            i += (i + 1 < fmt.size() && fmt[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        size_t close = fmt.find('}', i + 1);
        // With no closing brace left, the rest is copied as it stands.
        if (close == std::string_view::npos) {
            out.append(fmt.substr(i));
            break;
        }
        std::string_view body = fmt.substr(i + 1, close - i - 1);
        std::string_view specifier;
        // The colon is split off before the comma is sought, so a comma after the colon belongs to
        // the specifier. "{0,-6:F1}" yields specifier "F1", width -6 and index 0.
        size_t colon = body.find(':');
        if (colon != std::string_view::npos) {
            specifier = body.substr(colon + 1);
            body = body.substr(0, colon);
        }
        int width = 0;
        size_t comma = body.find(',');
        bool ok = true;
        if (comma != std::string_view::npos) {
            std::string_view w = body.substr(comma + 1);
            body = body.substr(0, comma);
            while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
            while (!w.empty() && w.back() == ' ') w.remove_suffix(1);
            auto r = std::from_chars(w.data(), w.data() + w.size(), width);
            // The number must use up the whole width text, and the limit of 999 either way bounds
            // the padding a format string can request.
            ok = r.ec == std::errc() && r.ptr == w.data() + w.size() && width > -1000 && width < 1000;
        }
        while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
        int index = -1;
        if (ok) {
            auto r = std::from_chars(body.data(), body.data() + body.size(), index);
            ok = r.ec == std::errc() && r.ptr == body.data() + body.size() && index >= 0 &&
                 static_cast<size_t>(index) < args.size();
        }
        if (!ok) {
            out.append(fmt.substr(i, close - i + 1));
            i = close + 1;
            continue;
        }
        std::string text = args[static_cast<size_t>(index)].toString(specifier);
        // Width counts code points so that Persian text pads like Latin text.
        size_t cps = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, leaving one count per
        // code point.
        for (unsigned char ch : text) cps += (ch & 0xC0) != 0x80;
        size_t w = static_cast<size_t>(width < 0 ? -width : width);
        if (cps < w) {
            // A positive width aligns right by padding in front, a negative one aligns left.
            if (width > 0)
                text.insert(0, w - cps, ' ');
            else
                text.append(w - cps, ' ');
        }
        out += text;
        i = close + 1;
    }
    return out;
}

}  // namespace eng

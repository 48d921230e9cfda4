// Number and text formatting for interface and debug texts, in the invariant number style:
//   eng::formatN0(12345) == "12,345"          eng::format("{0:F1}s", 2.25f) == "2.3s"
//   eng::format("{0:D2}:{1:D2}", 5, 7) == "05:07"   eng::format("{0} / {1}", "a", 3) == "a / 3"
// Placeholders are {index[,width][:format]} with format F<n> (fixed), N<n> (thousands separators),
// D<n> (integer, zero padded), X<n> (hex); no format gives the plain form (floats shortest,
// bools True/False). "{{" and "}}" are literal braces. A placeholder naming a missing argument is
// copied as it is written, so a wrong format string shows up on screen instead of crashing.
// Fixed and grouped forms round the exact binary value, halves away from zero (the usual display
// rule; game logic rounds with eng::roundHalfEven from Rounding.h instead). A result that rounds to
// zero never shows a minus sign.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Rounding.h"

namespace eng {

class FormatArg {
public:
    enum class Kind { Int, Float, Double, String, Bool };
    FormatArg(int v) : kind_(Kind::Int), i_(v) {}
    FormatArg(long v) : kind_(Kind::Int), i_(v) {}
    FormatArg(long long v) : kind_(Kind::Int), i_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Int), i_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::Int), i_(static_cast<int64_t>(v)) {}
    FormatArg(unsigned long long v) : kind_(Kind::Int), i_(static_cast<int64_t>(v)) {}
    FormatArg(float v) : kind_(Kind::Float), d_(v) {}
    FormatArg(double v) : kind_(Kind::Double), d_(v) {}
    FormatArg(bool v) : kind_(Kind::Bool), i_(v ? 1 : 0) {}
    FormatArg(char c) : kind_(Kind::String), s_(1, c) {}
    FormatArg(const char* s) : kind_(Kind::String), s_(s ? s : "") {}
    FormatArg(std::string_view s) : kind_(Kind::String), s_(s) {}
    FormatArg(const std::string& s) : kind_(Kind::String), s_(s) {}

    Kind kind() const { return kind_; }
    // The argument with a format specifier ("F2", "N0", "" ...) applied.
    std::string toString(std::string_view specifier = {}) const;

private:
    Kind kind_;
    int64_t i_ = 0;
    double d_ = 0.0;
    std::string s_;
};

std::string formatList(std::string_view fmt, std::span<const FormatArg> args);

template <class... A>
std::string format(std::string_view fmt, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return formatList(fmt, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return formatList(fmt, list);
    }
}

// "N0": whole number with thousands separators ("-1,234,567").
std::string formatN0(int64_t v);
std::string formatN0(float v);
// "N<decimals>" and "F<decimals>" of a value.
std::string formatGrouped(double v, int decimals);
std::string formatFixed(double v, int decimals);
// Shortest text that reads back as the same float ("0.1", "2.5", "1E+20").
std::string formatShortest(float v);
std::string formatShortest(double v);

}  // namespace eng

// A right-to-left text element: takes logical Persian (or mixed) text, orders it with the
// bidirectional algorithm and joins the letters by shaping, with wrapping. Aligned right by default.
#pragma once

#include "engine/ui/Text.h"

namespace eng {

class RtlText : public Text {
public:
    RtlText() { alignment = TextAnchor::UpperRight; }
    // Paragraphs without strong letters read right to left (off: left to right).
    bool rtlBase = true;

protected:
    TextLayout build(FontLibrary& fonts, const std::u32string& text, const TextSettings& s,
                     const Rect& rect) const override;
    bool rightToLeft() const override { return rtlBase; }
};

}  // namespace eng

// Right-to-left text: the shaping layout.
#include "engine/ui/RtlText.h"

namespace eng {

TextLayout RtlText::build(FontLibrary& fonts, const std::u32string& t, const TextSettings& s,
                          const Rect& rect) const {
    return layoutRtlText(fonts, t, s, rect);
}

}  // namespace eng

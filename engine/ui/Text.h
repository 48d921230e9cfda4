// A plain text element: code points drawn left to right exactly as given (Persian goes through
// Fa.faConvert first), in a size, colour and alignment, with line breaks, wrapping at spaces and
// an optional best fit between two sizes.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace eng {

class FontLibrary;

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 32.0f;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.0f;
    bool bestFit = false;
    float minSize = 10.0f;
    float maxSize = 40.0f;
    // Drawn by input fields while they have the focus.
    bool showCaret = false;
    Color caretColor = Color::white();

    Text();
    void setText(std::string t) { text = std::move(t); }

    void populate(UiDrawContext& ctx) override;
    // Layout for a rectangle at a scale (cached while nothing changes).
    const TextLayout& layoutFor(FontLibrary& fonts, const Rect& rect, float pixelsPerUnit);
    // The layout of the last draw (empty before the first).
    const TextLayout& lastLayout() const { return cache_.layout; }
    // Size the text needs on one line per paragraph, in units.
    Vec2 preferredSize(FontLibrary& fonts, float pixelsPerUnit = 1.0f);

protected:
    virtual TextLayout build(FontLibrary& fonts, const std::u32string& text, const TextSettings& s,
                             const Rect& rect) const;
    virtual bool rightToLeft() const { return false; }

private:
    struct Cache {
        std::string text;
        TextSettings settings;
        Rect rect;
        bool bestFit = false;
        float minSize = 0, maxSize = 0;
        bool valid = false;
        TextLayout layout;
    };
    TextSettings settings(float pixelsPerUnit) const;
    Cache cache_;
};

}  // namespace eng

// A rectangle of colour or of a picture (texture + uv rectangle), optionally filled part-way
// horizontally, vertically or radially (timer rings, progress bars).
#pragma once

#include "engine/ui/Graphic.h"

namespace eng {

// A region of a renderer texture; uv has v = 0 at the top row of the texture.
struct Picture {
    TextureId texture = kWhiteTexture;
    Rect uv{0, 0, 1, 1};
    bool valid() const { return true; }
};

class Image : public Graphic {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };
    // Horizontal: Left 0, Right 1. Vertical: Bottom 0, Top 1. Radial: Bottom 0, Right 1, Top 2, Left 3.
    enum Origin { Left = 0, Right = 1, Bottom = 0, Top = 1 };
    enum RadialOrigin { RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3 };

    Picture picture;
    bool hasPicture = false;  // without a picture the image is a plain coloured rectangle
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;  // 0..1
    int fillOrigin = 0;
    bool fillClockwise = true;

    void setPicture(TextureId texture, Rect uv = {0, 0, 1, 1}) {
        picture = {texture, uv};
        hasPicture = true;
    }
    void clearPicture() {
        picture = {};
        hasPicture = false;
    }

    void populate(UiDrawContext& ctx) override;

private:
    Vec2 uvAt(const Rect& r, Vec2 p) const;
};

}  // namespace eng

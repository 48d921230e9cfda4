// Base of everything the canvas draws: a colour, a tint set by button states, and whether the
// element catches touches.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/DrawList2D.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Affine2.h"

namespace eng {

class RectTransform;
class UiSystem;

// What a graphic needs to add its geometry to the frame's draw list.
struct UiDrawContext {
    DrawList2D& list;
    Affine2 map;         // own units to pixels
    Rect rect;           // own rectangle in own units
    float alpha = 1.0f;  // of the enclosing fade groups
    const Rect* clip = nullptr;
    float canvasScale = 1.0f;  // pixels per unit of the canvas
    UiSystem* ui = nullptr;

    // A quad given in own units, corners counter-clockwise from bottom left.
    void quad(const Vec2 local[4], const Vec2 uv[4], const Color& c, TextureId tex = kWhiteTexture,
              bool alphaTexture = false);
    void triangle(const Vec2 local[3], const Vec2 uv[3], const Color& c, TextureId tex = kWhiteTexture);
};

class Graphic : public Behaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    // Multiplied with color; set by the state transitions of buttons and other controls.
    Color tint = Color::white();

    void onCreate() override;
    RectTransform* rectTransform() const;
    // Colour with tint and the fade groups' alpha applied.
    Color finalColor(float groupAlpha) const;

    virtual void populate(UiDrawContext& ctx) = 0;
    // Whether a point inside the rectangle (own units) counts as a hit.
    virtual bool hitTest(Vec2 local, const Rect& rect) const { return rect.contains(local); }
};

}  // namespace eng

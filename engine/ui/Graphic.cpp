// Shared parts of drawn elements.
#include "engine/ui/Graphic.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// Carries geometry from an element's own units to pixels through the context's map and hands it to
// the draw list together with the clip; triangles take the same path as quads. Creating a Graphic
// adds a RectTransform when its object has none, so layout has something to work on.
void UiDrawContext::quad(const Vec2 local[4], const Vec2 uv[4], const Color& c, TextureId tex,
                         bool alphaTexture) {
    Vec2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = map.apply(local[i]);
    list.addQuad(p, uv, c, tex, alphaTexture, clip);
}

void UiDrawContext::triangle(const Vec2 local[3], const Vec2 uv[3], const Color& c, TextureId tex) {
    // A quad with its last corner repeated draws one triangle.
    const Vec2 p[4] = {local[0], local[1], local[2], local[2]};
    const Vec2 u[4] = {uv[0], uv[1], uv[2], uv[2]};
    quad(p, u, c, tex);
}

void Graphic::onCreate() {
    if (!object().getComponent<RectTransform>()) object().addComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const { return object().getComponent<RectTransform>(); }

Color Graphic::finalColor(float groupAlpha) const {
    // Group alpha scales only the alpha channel: 0.8 * 0.5 * 0.5 gives 0.2.
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * groupAlpha};
}

}  // namespace eng

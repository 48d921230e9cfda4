// Small builders for screen-space interface: anchored elements, filling children, text labels,
// right-to-left texts and buttons. Texts are taken as given: shape Persian for plain text elements
// before passing it (Fa::faConvert).
//   UiBuild ui{scene};
//   eng::Button* b = ui.button(panel, "fire", {1, 0}, {-190, 210}, {190, 190}, Fa::faConvert("شلیک"));
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace eng {
class Button;
class RectTransform;
class RtlText;
class Scene;
class SceneObject;
class Text;
}  // namespace eng

namespace taxi {

class UiBuild {
public:
    static const eng::Color kButtonColor;

    explicit UiBuild(eng::Scene& scene) : scene_(scene) {}

    // An element anchored at a point of its parent (0..1 each way), offset in reference units.
    eng::RectTransform* element(eng::SceneObject* parent, const std::string& name, eng::Vec2 anchor,
                                eng::Vec2 pos, eng::Vec2 size);
    // An element that covers its parent.
    eng::RectTransform* fill(eng::SceneObject* parent, const std::string& name);
    // A centred text child "Text" that covers its parent and lets touches through.
    eng::Text* label(eng::SceneObject* parent, const std::string& text, float size,
                     eng::Color color = eng::Color::white());
    // A right-to-left text on the object itself, centred, letting touches through.
    eng::RtlText* rtlText(eng::SceneObject* object, const std::string& text, float size, eng::Color color);
    // A coloured button with a light rim along its bottom and an optional label.
    eng::Button* button(eng::SceneObject* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 pos,
                        eng::Vec2 size, const std::string& text, eng::Color color = kButtonColor,
                        float fontSize = 34);

private:
    eng::Scene& scene_;
};

}  // namespace taxi
